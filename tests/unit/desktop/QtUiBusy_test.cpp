// The busy text of a call in progress, as a person sees it under the call's own dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "desktop/FormDialog.h"
#include "desktop/QtUi.h"
#include "host/Session.h"
#include "tests/unit/desktop/DayGrid.h"

namespace rg::desktop {
namespace {

// A question asked in the middle of a busy call: the busy text would otherwise stay on
// screen behind the box, as if the call were still running while the person decides.
TEST(QtUiBusy, TheBusyTextIsHiddenWhileAQuestionIsOnScreenAndBackAfterIt) {
  QtUi ui("Retirada Geral");
  Host() = HostSession{};
  Host().ui = &ui;
  auto screen = CreateForm<testing::DayGridScreen>();
  QString before, underTheBox, after, offAtTheEnd;
  ui.OnDialogBuilt = [&](FormDialog& dialog) {
    ui.OnDialogBuilt = nullptr;
    QTimer::singleShot(0, &dialog, [&] {
      auto* busy = dialog.findChild<QLabel*>("busy");
      ASSERT_NE(busy, nullptr);
      ui.BusyOn("Gravando retirada...");
      before = busy->text();
      QTimer::singleShot(0, [&] {
        underTheBox = busy->text();
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
          box->button(QMessageBox::Yes)->click();
      });
      ui.MessageDlg("Confirma a gravação?", MsgDlgType::Confirmation, mbYes | mbNo);
      after = busy->text();
      ui.BusyOff();
      offAtTheEnd = busy->text();
      dialog.done(0);
    });
  };
  ui.RunModal(*screen);
  EXPECT_EQ(before, "Gravando retirada...");
  EXPECT_EQ(underTheBox, "");
  EXPECT_EQ(after, "Gravando retirada...");
  EXPECT_EQ(offAtTheEnd, "");
  Host() = HostSession{};
}

}  // namespace
}  // namespace rg::desktop
