#pragma once
// A form: its window attributes, the components it owns by name, its life-cycle
// handlers, and the entry points through which a person (the desktop, the scenario
// runner) acts on it. Every user entry point runs through the event dispatcher, so an
// abort is silent and any other error is shown once; code-level calls (Close, Click)
// let errors pass on to their caller, as the platform does.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/Controls.h"
#include "host/Ui.h"

namespace rg {

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

class TForm : public TComponent {
 public:
  explicit TForm(std::string name);
  ~TForm() override;

  std::string Caption;
  int ClientWidth = 0;
  int ClientHeight = 0;
  bool FixedSize = false;  // the person cannot resize the window
  bool MinimizeIcon = true;
  bool MaximizeIcon = true;
  TWindowState WindowState = TWindowState::wsNormal;
  int ModalResult = mrNone;

  // The code the host shows for the screen ("PLA08000"); the form's name by default.
  virtual std::string ScreenCode() const { return Name(); }

  // Runs FormCreate once. Construct forms through CreateForm, which calls it, because a
  // constructor cannot reach the derived screen's handler.
  void Create();
  // FormShow, then the Ui's modal loop; answers ModalResult once the loop has ended.
  // The Ui activates the form (UserActivate) when it is shown and again whenever it
  // becomes active.
  int ShowModal();
  // Runs FormClose with caHide proposed; the form is closed unless the handler raised
  // (the error passes on) or answered caNone.
  void Close();
  bool IsClosed() const { return closed_; }
  bool IsShowing() const { return showing_; }
  TCloseAction LastCloseAction() const { return lastCloseAction_; }

  virtual void FormCreate() {}
  virtual void FormShow() {}
  virtual void FormActivate() {}
  virtual void FormClose(TCloseAction& /*action*/) {}

  // Components in the order they registered (the layout order of the screen).
  const std::vector<TComponent*>& Components() const { return components_; }
  // Places a component just before another in that order, for a derived screen whose
  // own toolbar button sits among the base screen's.
  void PlaceBefore(const TComponent& moved, const TComponent& anchor);
  TComponent* FindComponent(std::string_view name) const;
  // Toolbar buttons and menu items together, sorted by name: what `show controls`
  // lists.
  std::vector<TClickControl*> ClickTargets() const;
  std::vector<TButtonFlat*> Buttons() const;
  std::vector<TMenuItem*> MenuItems() const;
  std::vector<TCustomEdit*> Edits() const;

  // What a person does. Each answers whether the action ran to its end; a disabled or
  // hidden control, or a shortcut no enabled item carries, does nothing and answers
  // false. A name or shortcut text that matches nothing on the form is a fault of the
  // caller, not something the person did: the dispatcher shows it as an internal error.
  bool UserActivate();
  bool UserClose();
  bool UserClick(std::string_view componentName);
  bool UserShortcut(std::string_view shortCutText);

 private:
  friend class TComponent;
  void Register(TComponent* component);
  void Unregister(TComponent* component);
  template <typename T>
  std::vector<T*> ComponentsOf() const;

  std::vector<TComponent*> components_;
  bool created_ = false;
  bool closed_ = false;
  bool showing_ = false;
  TCloseAction lastCloseAction_ = TCloseAction::caNone;
};

template <typename Form, typename... Args>
std::unique_ptr<Form> CreateForm(Args&&... args) {
  auto form = std::make_unique<Form>(std::forward<Args>(args)...);
  form->Create();
  return form;
}

}  // namespace rg
