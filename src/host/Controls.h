#pragma once
// The components a screen is built from, free of any toolkit: each one is a named
// member of its form and registers itself there, so tools and the desktop can find it
// by name ("sbtConfirmar") and render or drive it. Properties are plain members, as the
// screens set them; the desktop reads them again after every user action.
#include <functional>
#include <optional>
#include <string>

#include "platform/DateTime.h"

namespace rg {

class TForm;
class TDataSource;

class TComponent {
 public:
  // Registers with `owner` (when given) under `name`; unregisters on destruction.
  TComponent(TForm* owner, std::string name);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  TForm* Owner() const { return owner_; }

 private:
  TForm* owner_;
  std::string name_;
};

class TControl : public TComponent {
 public:
  using TComponent::TComponent;
  bool Enabled = true;
  bool Visible = true;
  std::string Hint;
};

// What a person can click: toolbar buttons, menu items, lookup buttons.
class TClickControl : public TControl {
 public:
  using TControl::TControl;
  std::function<void()> OnClick;
  // Runs the click as code does, whatever the enabled state; a person's click goes
  // through TForm::UserClick, which respects it.
  virtual void Click();
};

class TButtonFlat : public TClickControl {
 public:
  TButtonFlat(TForm* owner, std::string name, std::string hint = {});
};

class TMenuItem : public TClickControl {
 public:
  // `menu` is the caption of the top-level menu the item sits in.
  TMenuItem(TForm* owner, std::string name, std::string caption, std::string menu = {},
            int shortCut = 0);
  std::string Caption;  // '&' marks the accelerator
  std::string Menu;
  int ShortCut = 0;  // Keys.h: modifier flags plus the virtual key; 0 for none
};

// Boxes whose text the desktop shows and the scenario runner prints.
class TCustomEdit : public TControl {
 public:
  using TControl::TControl;
  virtual std::string DisplayText() const = 0;
};

class TEdit : public TCustomEdit {
 public:
  using TCustomEdit::TCustomEdit;
  std::string Text;
  std::string EditMask;
  int MaxLength = 0;  // 0: no limit
  std::string DisplayText() const override { return Text; }
};

class TMaskEdit : public TEdit {
 public:
  using TEdit::TEdit;
};

class TDateEditPlus : public TCustomEdit {
 public:
  using TCustomEdit::TCustomEdit;
  // Day 0 while no date has been set, as the platform's empty date box answers.
  TDateTime GetDate() const { return date_.value_or(TDateTime()); }
  void SetDate(TDateTime date) { date_ = date; }
  void Clear() { date_.reset(); }
  std::string DisplayText() const override;

 private:
  std::optional<TDateTime> date_;
};

// A lookup button beside an edit box. Without an OnClick of its own, a click opens the
// host's pick list over DataSource and copies the picked record's KeyField into Edit.
class TBtnPesquisa : public TClickControl {
 public:
  using TClickControl::TClickControl;
  std::string Title;
  std::string EmptyMessage;
  TEdit* Edit = nullptr;
  TDataSource* DataSource = nullptr;
  std::string KeyField;
  void Click() override;
};

class TLabel : public TControl {
 public:
  TLabel(TForm* owner, std::string name, std::string caption = {});
  std::string Caption;
};

class TPanel : public TControl {
 public:
  using TControl::TControl;
  std::string Caption;
};

}  // namespace rg
