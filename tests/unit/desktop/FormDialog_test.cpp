/*
 * Runs a FormDialog over a small grid screen and checks the traffic in both directions: button and
 * menu state read from the form, keys delivered to its handlers, and a close request the form may
 * refuse. The fixture creates the screen, and each test wraps it in a dialog of its own, so the
 * screen can still be adjusted before the window reads it. What the handlers receive goes into one
 * list of strings, so a test compares content and order together.
 */
#include "desktop/FormDialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QToolBar>
#include <string>
#include <vector>

#include "desktop/GridView.h"
#include "desktop/KeyMap.h"
#include "host/PadraoSortGrid.h"
#include "host/Session.h"
#include "testsupport/ScriptedUi.h"

namespace rg::desktop {
namespace {

// A grid screen that writes down what reaches its handlers.
class RecordingScreen : public TfrmPadraoSortGrid {
 public:
  RecordingScreen() : TfrmPadraoSortGrid("frmTeste") {
    cds.AddStringField("CODE", 5);
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName("CODE").SetAsString("A");
    cds.Post();
    dtsPadrao.SetDataSet(&cds);
    dbgPadrao.Columns().Add("CODE");
    dbgPadrao.SetSelectedIndex(0);
    sbtExtra.OnClick = [this] { sbtAjuda.Enabled = !sbtAjuda.Enabled; };
    mnuExtra.OnClick = [this] { events.push_back("mnuExtra"); };
  }

  void dbgPadraoKeyDown(int& key, ShiftState shift) override {
    // Noted before the base handler runs, because key is passed by reference and the base is free
    // to change it.
    events.push_back("down " + std::to_string(key) + (shift.ctrl ? " ctrl" : "") +
                     (shift.shift ? " shift" : ""));
    TfrmPadraoSortGrid::dbgPadraoKeyDown(key, shift);
  }
  void dbgPadraoKeyPress(char32_t& key) override {
    events.push_back("press " + std::to_string(int(key)));
    key = 0;  // the cell's text is not the point here
  }
  void FormClose(TCloseAction& action) override {
    // The counter drops with each request. With closeRefusals at 1 the first close is refused (1 >
    // 0) and the second accepted (0 > 0 is false).
    action = closeRefusals-- > 0 ? TCloseAction::caNone : TCloseAction::caHide;
  }

  TClientDataSet cds{"cdsTeste"};
  TButtonFlat sbtExtra{this, "sbtExtra", "Alternar ajuda (F9)"};
  TMenuItem mnuExtra{this, "mnuExtra", "E&xtra", kMaintenanceMenu, scCtrl | 'K'};
  std::vector<std::string> events;
  int closeRefusals = 0;
};

class FormDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The session is global to the process. It is replaced before the form is created, and again
    // in TearDown, while the ui it points to still exists.
    Host() = HostSession{};
    Host().ui = &ui;
    screen = CreateForm<RecordingScreen>();
    // One disabled and one hidden button, so the mirror test meets both states besides the
    // ordinary one.
    screen->sbtImprimir.Enabled = false;
    screen->sbtFechar.Visible = false;
  }
  void TearDown() override { Host() = HostSession{}; }

  ScriptedUi ui;
  std::unique_ptr<RecordingScreen> screen;
};

TEST_F(FormDialogTest, ToolbarAndMenuMirrorTheFormAndAreReadAgainAfterEachClick) {
  FormDialog dialog(*screen);
  const auto* toolbar = dialog.findChild<QToolBar*>();
  ASSERT_NE(toolbar, nullptr);
  // Buttons() includes the hidden one, so a hidden button must still have its action in the
  // toolbar.
  EXPECT_EQ(toolbar->actions().size(), qsizetype(screen->Buttons().size()));
  for (const TButtonFlat* button : screen->Buttons()) {
    const QAction* action = dialog.ActionFor(button->Name());
    ASSERT_NE(action, nullptr) << button->Name();
    // Qt reports a hidden action as disabled as well.
    EXPECT_EQ(action->isEnabled(), button->Enabled && button->Visible) << button->Name();
    EXPECT_EQ(action->isVisible(), button->Visible) << button->Name();
  }
  EXPECT_FALSE(dialog.ActionFor("sbtImprimir")->isEnabled());
  // The key hint in brackets is cut from the button's text and kept in its tooltip.
  EXPECT_EQ(dialog.ActionFor("sbtExtra")->text(), "Alternar ajuda");
  EXPECT_EQ(dialog.ActionFor("sbtExtra")->toolTip(), "Alternar ajuda (F9)");
  EXPECT_EQ(dialog.ActionFor("mnuConfirmar")->shortcut(), QKeySequence("Ctrl+S"));

  // The screen changes a plain member in its handler; the window shows it afterwards.
  ASSERT_TRUE(dialog.ActionFor("sbtAjuda")->isEnabled());
  dialog.ActionFor("sbtExtra")->trigger();
  EXPECT_FALSE(dialog.ActionFor("sbtAjuda")->isEnabled());
}

TEST_F(FormDialogTest, KeysInTheGridReachTheScreensHandlersAndShortcutsTheMenu) {
  FormDialog dialog(*screen);
  dialog.show();
  // Menu shortcuts belong to the active window.
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  GridView* view = dialog.ViewFor(screen->dbgPadrao);
  ASSERT_NE(view, nullptr);
  view->setFocus();

  QTest::keyClick(view, Qt::Key_F2);
  QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
  QTest::keyClicks(view, "x");
  QTest::keyClick(view, Qt::Key_K, Qt::ControlModifier);
  // The numbers are Windows virtual key codes: 113 is F2, 46 Delete, 9 Tab. Qt's Backtab has to
  // arrive as Tab with shift, and as a key press too. The letter arrives as a press alone, and
  // Ctrl+K runs the menu item without a "down 75" before it.
  EXPECT_EQ(screen->events, (std::vector<std::string>{
                                "down 113",
                                "down 46 ctrl",
                                "down 9 shift",
                                "press 9",
                                "press 120",
                                "mnuExtra",
                            }));
}

TEST_F(FormDialogTest, CloseBoxEndsTheWindowOnlyWhenTheFormAgrees) {
  screen->closeRefusals = 1;
  FormDialog dialog(*screen);
  dialog.show();
  dialog.close();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(screen->IsClosed());
  dialog.close();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(screen->IsClosed());
}

}  // namespace
}  // namespace rg::desktop
