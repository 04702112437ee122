/*
 * Ties each component's lifetime to its entry in the owning form and runs clicks through
 * replaceable handlers, with a pick list as the lookup button's default.
 */
#include "host/Controls.h"

#include "host/Forms.h"
#include "host/HostLibrary.h"
#include "platform/DataSet.h"
#include "platform/Format.h"

namespace rg {

TComponent::TComponent(TForm* owner, std::string name) : owner_(owner), name_(std::move(name)) {
  // Runs before any derived constructor body, so the form should only store the pointer here.
  if (owner_ != nullptr) owner_->Register(this);
}

TComponent::~TComponent() {
  if (owner_ != nullptr) owner_->Unregister(this);
}

void TClickControl::Click() {
  if (OnClick) OnClick();
}

TButtonFlat::TButtonFlat(TForm* owner, std::string name, std::string hint)
    : TClickControl(owner, std::move(name)) {
  Hint = std::move(hint);
}

TMenuItem::TMenuItem(TForm* owner, std::string name, std::string caption, std::string menu,
                     int shortCut)
    : TClickControl(owner, std::move(name)),
      Caption(std::move(caption)),
      Menu(std::move(menu)),
      ShortCut(shortCut) {}

std::string TDateEditPlus::DisplayText() const {
  return date_ ? DateToStr(*date_) : std::string();
}

void TBtnPesquisa::Click() {
  if (OnClick) {
    OnClick();
    return;
  }
  // With no handler, a click does nothing until source, edit box and data set are all present.
  if (DataSource == nullptr || Edit == nullptr || DataSource->DataSet() == nullptr) return;
  if (!Pesquisar(*DataSource, Title + "|" + EmptyMessage, false, true)) return;
  // Reached only after a successful pick, so otherwise the edit box keeps its text.
  Edit->Text = DataSource->DataSet()->FieldByName(KeyField).AsString();
}

TLabel::TLabel(TForm* owner, std::string name, std::string caption)
    : TControl(owner, std::move(name)), Caption(std::move(caption)) {}

}  // namespace rg
