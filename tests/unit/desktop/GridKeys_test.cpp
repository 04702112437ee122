// The keys and figures of a grid screen as a person meets them in the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include "desktop/FormDialog.h"
#include "desktop/GridView.h"
#include "host/Session.h"
#include "platform/Format.h"
#include "tests/unit/desktop/DayGrid.h"
#include "testsupport/ScriptedUi.h"

namespace rg::desktop {
namespace {

class GridKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Host() = HostSession{};
    Host().ui = &ui;
    // The format settings are global as well, and the expected texts such as "465,00000" depend on
    // the separators they hold.
    GlobalFormatSettings() = FormatSettings{};
    screen = CreateForm<testing::DayGridScreen>();
    dialog = std::make_unique<FormDialog>(*screen);
    dialog->show();
    view = dialog->ViewFor(screen->dbgPadrao);
    // A fatal failure in SetUp keeps the test body from running, so the tests use view without
    // checking it again.
    ASSERT_NE(view, nullptr);
    view->setFocus();
  }
  void TearDown() override { Host() = HostSession{}; }

  double Consumed() const { return screen->cds.FieldByName("QTRETIRADA").AsFloat(); }
  QString Figures() const { return dialog->findChild<QLabel*>("figures")->text(); }

  ScriptedUi ui;
  std::unique_ptr<testing::DayGridScreen> screen;
  // Declared after the screen so that it is destroyed first: the dialog is built on a reference to
  // that form.
  std::unique_ptr<FormDialog> dialog;
  GridView* view = nullptr;
};

// Answers the message box the next action opens and notes what it asked.
void AnswerNextQuestion(QMessageBox::StandardButton answer, QString* question) {
  // The zero timer fires once an event loop runs, here the loop of the modal box itself. It must
  // therefore be armed before the action that opens the box, which would otherwise wait for an
  // answer. The string pointed to has to live until then.
  QTimer::singleShot(0, [answer, question] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Inside the lambda a failed ASSERT leaves the lambda alone; the test that armed the timer
    // carries on.
    ASSERT_NE(box, nullptr) << "no question was asked";
    *question = box->text();
    box->button(answer)->click();
  });
}

TEST_F(GridKeysTest, F2ThenADigitReplacesTheQuantityInsteadOfAppendingToIt) {
  screen->cds.Edit();
  screen->cds.FieldByName("QTRETIRADA").SetAsFloat(23.5);
  screen->cds.Post();
  QTest::keyClick(view, Qt::Key_F2);
  QTest::keyClicks(view, "5");
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(Consumed(), 5);

  QTest::keyClick(view, Qt::Key_F2);
  QTest::keyClick(view, Qt::Key_End);  // caret to the end: now a digit appends
  QTest::keyClicks(view, "1");
  // The editor still holds this text unposted, so it is compared with the field's own edit text
  // plus the new digit.
  EXPECT_EQ(screen->dbgPadrao.EditorText(), screen->cds.FieldByName("QTRETIRADA").EditText() + "1");
}

// The view can be a step behind the grid: here a line goes while the display is
// suspended, and the person clicks where it was. The click is shown and changes nothing;
// nothing it raises reaches Qt's event loop.
TEST_F(GridKeysTest, AClickOnALineTheGridNoLongerHasIsShownAndNothingEscapesIntoQt) {
  std::vector<std::string> lines;
  // A second ui that hands each line to the lambda, so the test can count what the person was
  // shown.
  ScriptedUi shown([&lines](const std::string& line) { lines.push_back(line); });
  Host().ui = &shown;
  const QModelIndex last = view->model()->index(testing::DayGridScreen::kRows - 1, 0);
  // Scrolled into view first, since the click needs a point inside the viewport. That point is
  // taken now, while the line still exists.
  view->scrollTo(last);
  const QPoint where = view->visualRect(last).center();
  // With the controls disabled the view is not told of the deletion. It keeps 30 rows over a set
  // of 29, and the click lands on the thirtieth.
  screen->cds.DisableControls();
  screen->cds.Last();
  screen->cds.Delete();
  // Back on record 1, so the RecNo check below shows that the click did not move the cursor.
  screen->cds.First();
  EXPECT_NO_THROW(QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, where));
  screen->cds.EnableControls();
  ASSERT_EQ(lines.size(), 1u);
  // rfind with position 0 tests for a prefix; the rest of the message is left open.
  EXPECT_EQ(lines[0].rfind("exception \"Ocorreu um erro interno", 0), 0u) << lines[0];
  EXPECT_EQ(screen->cds.RecNo(), 1);
  EXPECT_EQ(view->model()->rowCount(), testing::DayGridScreen::kRows - 1);
}

TEST_F(GridKeysTest, PagingKeysMoveByThePageTheViewShows) {
  // The window is made low enough to show fewer lines than the set has, and the pending events are
  // run so that the grid learns its new page size.
  dialog->resize(600, 300);
  QApplication::processEvents();
  const int page = screen->dbgPadrao.VisibleRowCount;
  ASSERT_GT(page, 1);
  ASSERT_LT(page, testing::DayGridScreen::kRows);

  QTest::keyClick(view, Qt::Key_PageDown);
  EXPECT_EQ(screen->cds.RecNo(), 1 + page);
  QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(screen->cds.RecNo(), testing::DayGridScreen::kRows);
  QTest::keyClick(view, Qt::Key_PageUp);
  EXPECT_EQ(screen->cds.RecNo(), testing::DayGridScreen::kRows - page);
  QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(screen->cds.RecNo(), 1);
  // Without Ctrl, Home moves along the line: from column 2, which the screen selects at first, to
  // column 0.
  QTest::keyClick(view, Qt::Key_Home);
  EXPECT_EQ(screen->dbgPadrao.SelectedIndex(), 0);
  EXPECT_EQ(screen->cds.RecordCount(), testing::DayGridScreen::kRows) << "paging appended a row";
}

TEST_F(GridKeysTest, StatusLineCountsTheLinesShownAndItsTotalsFollowTheTyping) {
  // 1 + 2 + … + 30 = 465 of each quantity, at 2,00 a unit.
  EXPECT_EQ(Figures(),
            "linha 1 de 30    Prevista 465,00000 (valor 930,00)    "
            "Consumida 465,00000 (valor 930,00)");

  // 465 - 1 + 100 = 564, and 564 × 2,00 = 1.128,00. No Return is sent, so the total has to take in
  // the editor's text.
  QTest::keyClicks(view, "100");  // replaces the 1 of line 1, not yet written
  EXPECT_TRUE(Figures().endsWith("Consumida 564,00000 (valor 1.128,00)"))
      << Figures().toStdString();

  QTest::keyClick(view, Qt::Key_Escape);
  QTest::keyClick(view, Qt::Key_Escape);
  screen->cds.SetFilter("QTRETIRADA <= 10");
  screen->cds.SetFiltered(true);
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_TRUE(Figures().startsWith("linha 2 de 10    Prevista 55,00000 (valor 110,00)"))
      << Figures().toStdString();
}

TEST_F(GridKeysTest, TheCloseBoxAsksBeforeALineInEditIsDropped) {
  // The digit opens the editor and puts the line in edit without posting it, which is the state
  // the close box has to ask about.
  QTest::keyClicks(view, "7");
  QString question;
  AnswerNextQuestion(QMessageBox::No, &question);
  dialog->close();
  EXPECT_FALSE(question.isEmpty());
  EXPECT_FALSE(screen->IsClosed());
  // After a No nothing may be lost: the record is still in edit and the typed text is still in the
  // editor.
  EXPECT_EQ(screen->cds.State(), TDataSetState::Edit);
  EXPECT_EQ(screen->dbgPadrao.EditorText(), "7");

  AnswerNextQuestion(QMessageBox::Yes, &question);
  dialog->close();
  EXPECT_TRUE(screen->IsClosed());
}

TEST_F(GridKeysTest, NumbersAreNeverCutAndWidthsAndTheWindowAreRememberedForTheScreen) {
  // The screen gives its quantity columns 30 pixels, too few for "1.000,00000".
  screen->cds.Edit();
  screen->cds.FieldByName("QTRETIRADA").SetAsFloat(1000);
  screen->cds.Post();
  // The widths are read after the pending events have run, so that a resize queued by the post is
  // counted.
  QApplication::processEvents();
  const int text = view->fontMetrics().horizontalAdvance("1.000,00000");
  EXPECT_GT(view->columnWidth(2), text);
  EXPECT_GT(view->columnWidth(1), view->fontMetrics().horizontalAdvance("Prevista"))
      << "the title is cut";

  view->horizontalHeader()->resizeSection(0, 222);
  dialog->resize(700, 420);
  // The first window is ended and destroyed before another opens over the same form. The second
  // can then get its sizes only from what was remembered, not from a widget still alive.
  dialog->done(0);
  dialog.reset();
  FormDialog again(*screen);
  EXPECT_EQ(again.ViewFor(screen->dbgPadrao)->columnWidth(0), 222);
  EXPECT_EQ(again.size(), QSize(700, 420));
}

// A long grid is measured whole only over its first rows when it opens; a number that
// changes further down still widens its column.
TEST(GridWidths, ANumberChangedFarDownALongGridIsNeverCut) {
  // This test needs a screen of 2500 lines, so it stands outside the fixture and prepares the
  // global session and formats itself.
  Host() = HostSession{};
  ScriptedUi ui;
  Host().ui = &ui;
  GlobalFormatSettings() = FormatSettings{};
  const auto screen = CreateForm<testing::DayGridScreen>(2500);
  FormDialog dialog(*screen);
  dialog.show();
  GridView* view = dialog.ViewFor(screen->dbgPadrao);
  // The width before the change, when the longest quantity is of the size of "2.500,00000".
  const int opened = view->columnWidth(2);

  // Record 2400 is far below the rows the window shows, so the column cannot widen merely because
  // the cell is painted.
  screen->cds.SetRecNo(2400);
  screen->cds.Edit();
  screen->cds.FieldByName("QTRETIRADA").SetAsFloat(123456789);
  screen->cds.Post();
  QApplication::processEvents();
  EXPECT_GT(view->columnWidth(2), opened);
  EXPECT_GT(view->columnWidth(2), view->fontMetrics().horizontalAdvance("123.456.789,00000"));
  Host() = HostSession{};
}

TEST_F(GridKeysTest, AjudaOpensTheScreensHelpPage) {
  QString page;
  // Armed before the action is triggered, because the help page is modal and trigger() comes back
  // only after the page closes. The lambda reads the text first and then closes the window.
  QTimer::singleShot(0, [&page] {
    QWidget* help = QApplication::activeModalWidget();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->objectName(), "help");
    if (auto* browser = help->findChild<QTextBrowser*>()) page = browser->toPlainText();
    help->close();
  });
  dialog->ActionFor("sbtAjuda")->trigger();
  EXPECT_TRUE(page.contains("F2")) << page.toStdString();
}

TEST(QtTranslations, StandardButtonsSpeakPortuguese) {
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  // The box is not shown; the labels are read from its buttons. The ampersand marking the shortcut
  // letter is removed before comparing.
  const auto text = [&box](QMessageBox::StandardButton button) {
    return box.button(button)->text().remove('&');
  };
  EXPECT_EQ(text(QMessageBox::Yes), "Sim");
  EXPECT_EQ(text(QMessageBox::No), "Não");
  EXPECT_EQ(text(QMessageBox::Cancel), "Cancelar");
}

}  // namespace
}  // namespace rg::desktop
