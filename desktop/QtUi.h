#pragma once
// The Ui the desktop installs: real dialogs for messages, the pick list and the stock
// chooser, a window per modal form, the busy text in the active window's status line
// (with the seconds waited while a remote call takes long) and the application's wait
// cursor.
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "desktop/CallWaiter.h"
#include "host/Ui.h"

class QWidget;

namespace rg::desktop {

class FormDialog;

class QtUi : public Ui {
 public:
  // `title` heads message boxes that belong to no screen.
  explicit QtUi(QString title);
  ~QtUi() override;

  int MessageDlg(const std::string& text, MsgDlgType type, int buttons) override;
  void ShowException(const std::string& text, const std::string& detail) override;
  std::optional<int> PickList(const std::string& title, const std::string& emptyMessage,
                              TDataSet& rows) override;
  void ChooseStockLocation(const StockLocationRequest& request) override;
  void BusyOn(const std::string& text) override;
  void BusyOff() override;
  void SetCursor(TCursor cursor) override;
  void Repaint(TForm& form) override;
  void RunModal(TForm& form) override;

  // Waits for a remote call with the windows kept painted (see CallWaiter); the host
  // sends every call of the screens here.
  RemoteReply WaitForCall(const CallInProgress& call, const std::function<RemoteReply()>& exchange);
  bool WaitingForCall() const { return waiter_.Waiting(); }

  // The window of the innermost form shown, if any.
  FormDialog* ActiveDialog() const;
  // Called for every form window once it is built, before it runs; tests and the
  // screenshot option hook in here.
  std::function<void(FormDialog&)> OnDialogBuilt;

 private:
  class CursorPause;
  QWidget* Parent() const;
  QString TitleFor() const;
  void ApplyCursor();
  void ShowWaited(const CallInProgress& call, std::optional<int> seconds);
  void ShowBusyText(bool shown);

  QString title_;
  std::vector<FormDialog*> dialogs_;
  bool waitCursor_ = false;
  bool busy_ = false;
  std::string busyText_;
  bool waiting_ = false;  // on a call that outlasted the waiter's grace
  bool overrideSet_ = false;
  CallWaiter waiter_;
  // The window whose status line shows the busy text.
  QPointer<FormDialog> busyDialog_;
};

}  // namespace rg::desktop
