/*
 * Keeps a form's registered components in one ordered list and runs its life cycle. Components
 * join and leave that list through Register and Unregister; name lookup, the typed lists, clicks
 * and shortcuts all search it, and it does not own what it points to. ShowModal clears the
 * previous outcome, and Close sets closed_ and ModalResult, which ShowModal hands back once the
 * Ui's loop returns. The User entry points wrap the code-level calls in RunUserAction, which turns
 * an exception into false.
 */
#include "host/Forms.h"

#include <algorithm>

#include "host/Dispatcher.h"
#include "host/HostTexts.h"
#include "host/Keys.h"
#include "host/Session.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace rg {

TForm::TForm(std::string name) : TComponent(nullptr, std::move(name)) {}

// Members of a derived screen have unregistered by now; what is left are components
// that outlive their form, which must not call back into it.
TForm::~TForm() = default;

// The flag is set before the handler runs, so a nested call, or a second one after FormCreate
// raised, returns at once.
void TForm::Create() {
  if (created_) return;
  created_ = true;
  FormCreate();
}

int TForm::ShowModal() {
  closed_ = false;
  ModalResult = mrNone;
  showing_ = true;
  // Clears showing_ on every way out, including an exception from FormShow or the modal loop.
  struct ShowingFlag {
    bool& flag;
    ~ShowingFlag() { flag = false; }
  } showing{showing_};
  FormShow();
  HostUi().RunModal(*this);
  return ModalResult;
}

void TForm::Close() {
  TCloseAction action = TCloseAction::caHide;
  FormClose(action);
  if (action == TCloseAction::caNone) return;
  closed_ = true;
  lastCloseAction_ = action;
  // A result the screen set earlier, or in FormClose, is kept; only mrNone becomes mrCancel.
  if (ModalResult == mrNone) ModalResult = mrCancel;
}

TComponent* TForm::FindComponent(std::string_view name) const {
  for (TComponent* component : components_) {
    if (SameText(component->Name(), name)) return component;
  }
  return nullptr;
}

template <typename T>
std::vector<T*> TForm::ComponentsOf() const {
  std::vector<T*> found;
  for (TComponent* component : components_) {
    if (auto* typed = dynamic_cast<T*>(component)) found.push_back(typed);
  }
  return found;
}

std::vector<TClickControl*> TForm::ClickTargets() const {
  std::vector<TClickControl*> targets;
  for (TComponent* component : components_) {
    if (dynamic_cast<TButtonFlat*>(component) || dynamic_cast<TMenuItem*>(component)) {
      targets.push_back(static_cast<TClickControl*>(component));
    }
  }
  std::sort(targets.begin(), targets.end(),
            [](const TClickControl* a, const TClickControl* b) { return a->Name() < b->Name(); });
  return targets;
}

std::vector<TButtonFlat*> TForm::Buttons() const {
  return ComponentsOf<TButtonFlat>();
}
std::vector<TMenuItem*> TForm::MenuItems() const {
  return ComponentsOf<TMenuItem>();
}
std::vector<TCustomEdit*> TForm::Edits() const {
  return ComponentsOf<TCustomEdit>();
}

bool TForm::UserActivate() {
  return RunUserAction([this] { FormActivate(); });
}

bool TForm::UserClose() {
  return RunUserAction([this] { Close(); });
}

// A name or shortcut the screen does not have is a slip of the caller: it is shown
// through the dispatcher like any other error, never raised past it.
bool TForm::UserClick(std::string_view componentName) {
  return RunUserAction([this, componentName] {
    auto* target = dynamic_cast<TClickControl*>(FindComponent(componentName));
    if (target == nullptr) {
      RaiseInternalError("No button or menu item '" + std::string(componentName) + "' on " +
                         ScreenCode());
    }
    if (!target->Enabled || !target->Visible) Abort();
    target->Click();
  });
}

bool TForm::UserShortcut(std::string_view shortCutText) {
  return RunUserAction([this, shortCutText] {
    const std::optional<int> shortCut = TextToShortCut(shortCutText);
    if (!shortCut) RaiseInternalError("'" + std::string(shortCutText) + "' is not a shortcut");
    for (TMenuItem* item : MenuItems()) {
      // The first match in registration order wins, and returning here leaves the Abort below for
      // the case of no match.
      if (item->ShortCut == *shortCut && item->Enabled && item->Visible) return item->Click();
    }
    Abort();
  });
}

void TForm::PlaceBefore(const TComponent& moved, const TComponent& anchor) {
  auto from = std::find(components_.begin(), components_.end(), &moved);
  if (from == components_.end() || &moved == &anchor) return;
  TComponent* component = *from;
  components_.erase(from);
  // Looked up only after the erase, which invalidates iterators: moving C before A in A, B, C
  // gives C, A, B. An anchor not on the form yields end(), so the component goes last.
  auto to = std::find(components_.begin(), components_.end(), &anchor);
  components_.insert(to, component);
}

void TForm::Register(TComponent* component) {
  components_.push_back(component);
}

void TForm::Unregister(TComponent* component) {
  std::erase(components_, component);
}

}  // namespace rg
