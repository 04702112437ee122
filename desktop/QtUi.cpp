/*
 * Answers the host's calls for user interaction with Qt windows. A stack of open form windows
 * decides the parent and title of each message or dialog, and which window shows the wait for a
 * server. Three flags (cursor asked for, busy, waiting on a call) are merged into a single
 * override cursor by ApplyCursor, which has to run after a change to any of them. Windows that
 * wait for a person hold a CursorPause while they run, which lifts the first two flags and puts
 * them back afterwards.
 */
#include "desktop/QtUi.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include "desktop/FormDialog.h"
#include "desktop/PickListDialog.h"
#include "desktop/StockLocationDialog.h"
#include "host/Forms.h"
#include "platform/DataSet.h"
#include "server/MethodTexts.h"

namespace rg::desktop {
namespace {

QMessageBox::Icon IconOf(MsgDlgType type) {
  switch (type) {
    case MsgDlgType::Information:
      return QMessageBox::Information;
    case MsgDlgType::Confirmation:
      return QMessageBox::Question;
    case MsgDlgType::Error:
      return QMessageBox::Critical;
    case MsgDlgType::Warning:
      return QMessageBox::Warning;
  }
  return QMessageBox::NoIcon;
}

// One button in three forms: the bit in the caller's mask, Qt's button, and the answer handed
// back. MessageDlg walks the table once to add buttons and once to translate the one pressed.
struct ButtonPair {
  int platform;
  QMessageBox::StandardButton qt;
  int answer;
};
constexpr ButtonPair kButtons[] = {
    {mbOK, QMessageBox::Ok, mrOk},
    {mbYes, QMessageBox::Yes, mrYes},
    {mbNo, QMessageBox::No, mrNo},
    {mbCancel, QMessageBox::Cancel, mrCancel},
};

}  // namespace

// The callback captures this object, so the waiter's reports reach ShowWaited: a number of seconds
// while a call is slow, and no value to clear the notice.
QtUi::QtUi(QString title)
    : title_(std::move(title)),
      waiter_([this](const CallInProgress& call, std::optional<int> seconds) {
        ShowWaited(call, seconds);
      }) {}

QtUi::~QtUi() {
  // Override cursors belong to the application and not to this object, so one still set here would
  // outlive it.
  if (overrideSet_) QGuiApplication::restoreOverrideCursor();
}

FormDialog* QtUi::ActiveDialog() const {
  return dialogs_.empty() ? nullptr : dialogs_.back();
}

// Evaluated at the time of each call, so a message raised from a nested form sits on top of that
// form. With no form open, the application's active window is used, which may be null.
QWidget* QtUi::Parent() const {
  if (FormDialog* dialog = ActiveDialog()) return dialog;
  return QApplication::activeWindow();
}

QString QtUi::TitleFor() const {
  const FormDialog* dialog = ActiveDialog();
  return dialog != nullptr ? dialog->windowTitle() : title_;
}

// While a person is asked something, or works in a window, no call is running: the
// wait cursor the launch or a busy call set is lifted, and the busy text hidden, until
// control comes back.
class QtUi::CursorPause {
 public:
  // The old flags are saved before they are cleared. Pauses can nest: a message opened inside a
  // paused form saves false and puts false back, and the outer pause later restores the real
  // values.
  explicit CursorPause(QtUi& ui) : ui_(ui), wait_(ui.waitCursor_), busy_(ui.busy_) {
    ui_.waitCursor_ = ui_.busy_ = false;
    ui_.ApplyCursor();
    if (busy_) ui_.ShowBusyText(false);
  }
  ~CursorPause() {
    ui_.waitCursor_ = wait_;
    ui_.busy_ = busy_;
    ui_.ApplyCursor();
    if (busy_) ui_.ShowBusyText(true);
  }

 private:
  QtUi& ui_;
  bool wait_, busy_;
};

void QtUi::ApplyCursor() {
  const bool want = waitCursor_ || busy_ || waiting_;
  // Qt stacks override cursors, so each set needs exactly one restore. If busy_ and waitCursor_
  // are both on, one cursor was pushed; when BusyOff clears busy_, the wish is still true and
  // nothing is popped.
  if (want == overrideSet_) return;
  overrideSet_ = want;
  if (want) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

int QtUi::MessageDlg(const std::string& text, MsgDlgType type, int buttons) {
  QMessageBox box(IconOf(type), TitleFor(), QString::fromStdString(text), QMessageBox::NoButton,
                  Parent());
  for (const ButtonPair& pair : kButtons) {
    if (buttons & pair.platform) box.addButton(pair.qt);
  }
  // A mask with none of the known bits still gets a button, so the box can be closed.
  if (box.buttons().isEmpty()) box.addButton(QMessageBox::Ok);
  // A question starts on Yes, as the platform's confirmation does.
  if (buttons & mbYes) box.setDefaultButton(QMessageBox::Yes);
  const CursorPause pause(*this);
  const int pressed = box.exec();
  for (const ButtonPair& pair : kButtons) {
    if (pressed == pair.qt) return pair.answer;
  }
  // A result that matches no pair becomes the most cautious answer offered: Cancel, then No, then
  // OK. For mbYes | mbNo that is mrNo.
  return (buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : mrOk;
}

// The detail waits behind the box's details button: the user reads the sentence, and
// whoever is called to help opens the rest.
void QtUi::ShowException(const std::string& text, const std::string& detail) {
  QMessageBox box(QMessageBox::Critical, TitleFor(), QString::fromStdString(text), QMessageBox::Ok,
                  Parent());
  if (!detail.empty()) box.setDetailedText(QString::fromStdString(detail));
  const CursorPause pause(*this);
  box.exec();
}

std::optional<int> QtUi::PickList(const std::string& title, const std::string& emptyMessage,
                                  TDataSet& rows) {
  // The message replaces the list when there is nothing to pick. If the caller gave no message,
  // the empty list itself is shown.
  if ((!rows.Active() || rows.IsEmpty()) && !emptyMessage.empty()) {
    MessageDlg(emptyMessage, MsgDlgType::Information, mbOK);
    return std::nullopt;
  }
  PickListDialog dialog(title, rows, Parent());
  const CursorPause pause(*this);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Picked();
}

void QtUi::ChooseStockLocation(const StockLocationRequest& request) {
  const CursorPause pause(*this);
  // The qualified name is needed: inside the class, the plain name finds this member and hides the
  // free function.
  desktop::ChooseStockLocation(request, Parent());
}

void QtUi::ShowBusyText(bool shown) {
  // busyDialog_ is a QPointer and turns null when its window is destroyed, so a late BusyOff or
  // pause has nothing to write to.
  if (busyDialog_) busyDialog_->SetStatus(shown ? QString::fromStdString(busyText_) : QString());
}

void QtUi::BusyOn(const std::string& text) {
  // The window is remembered here, so the text is later cleared on the same one even if another
  // form has become the active one.
  busyDialog_ = ActiveDialog();
  busyText_ = text;
  ShowBusyText(true);
  busy_ = true;
  ApplyCursor();
  // The call that follows blocks the loop; paint the text before it does.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUi::BusyOff() {
  // The text goes first, because ShowBusyText needs busyDialog_ to find the status line.
  ShowBusyText(false);
  busyDialog_ = nullptr;
  busyText_.clear();
  busy_ = false;
  ApplyCursor();
}

RemoteReply QtUi::WaitForCall(const CallInProgress& call,
                              const std::function<RemoteReply()>& exchange) {
  return waiter_.Wait(call, exchange);
}

// What the screen said it is doing, or else what the call is for, and how long the
// server has taken so far.
void QtUi::ShowWaited(const CallInProgress& call, std::optional<int> seconds) {
  waiting_ = seconds.has_value();
  ApplyCursor();
  FormDialog* dialog = ActiveDialog();
  if (dialog == nullptr) return;
  // Once the wait is over, the status line goes back to the busy text, which is empty when no busy
  // section is open.
  if (!seconds) {
    dialog->SetStatus(QString::fromStdString(busyText_));
    return;
  }
  const QString doing = QString::fromStdString(
      busyText_.empty() ? std::string(srv::TextOfMethod(call.method).operation) : busyText_);
  // At zero seconds the count is left out; at 5 the line ends in "há 5 s".
  dialog->SetStatus(
      *seconds == 0
          ? QStringLiteral("%1 — aguardando o servidor…").arg(doing)
          : QStringLiteral("%1 — aguardando o servidor há %2 s").arg(doing).arg(*seconds));
}

void QtUi::SetCursor(TCursor cursor) {
  waitCursor_ = cursor == TCursor::Wait;
  ApplyCursor();
}

void QtUi::Repaint(TForm& form) {
  for (FormDialog* dialog : dialogs_) {
    if (&dialog->Form() == &form) {
      dialog->RefreshControls();
      dialog->repaint();
    }
  }
}

void QtUi::RunModal(TForm& form) {
  // Parent is read before the push, so the new window belongs to the form beneath it. Locals are
  // destroyed in reverse order: the pause restores the cursor and busy text, then Pop takes the
  // window off the stack, then the window itself goes. This also holds when RunUntilClosed throws,
  // so the stack keeps no pointer to a dead window.
  FormDialog dialog(form, Parent());
  dialogs_.push_back(&dialog);
  struct Pop {
    std::vector<FormDialog*>& dialogs;
    ~Pop() { dialogs.pop_back(); }
  } pop{dialogs_};
  // A copy, so the hook may replace itself.
  if (const auto hook = OnDialogBuilt) hook(dialog);
  const CursorPause pause(*this);
  dialog.RunUntilClosed();
}

}  // namespace rg::desktop
