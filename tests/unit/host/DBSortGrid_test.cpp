/*
 * Drives a grid over an in-memory dataset through the calls that stand for a person's typing, keys
 * and clicks, and checks the cell, the editor, the record's state and what the screen's handlers
 * see. The fixture joins dataset, source and grid and starts on row 1, column CODE. Handlers and
 * the grid's observer write into one event list, so their order can be compared; errors shown to
 * the person are read from the host's lines. Tests clear either list after their own preparation,
 * so that only the step under test is counted.
 */
#include "host/DBSortGrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/GridFunctions.h"
#include "platform/Errors.h"
#include "tests/unit/host/ScriptedHost.h"

namespace rg {
namespace {

// Logs into the fixture's list, by reference, so the grid's own notice can be placed among the
// exit and enter handlers. The list must outlive it, hence their order in the fixture.
class ColumnLog : public GridObserver {
 public:
  explicit ColumnLog(std::vector<std::string>& events) : events_(events) {}
  void CurrentColumnChanged(TDBSortGrid& grid) override {
    events_.push_back("column " + grid.SelectedColumn()->FieldName());
  }

 private:
  std::vector<std::string>& events_;
};

// Two rows, CODE "A"/"B", QTY 1/2, FLAG "S"/"N", columns in that order.
class GridTest : public testing::ScriptedHost {
 protected:
  void SetUp() override {
    ScriptedHost::SetUp();
    cds.AddStringField("CODE", 5);
    cds.AddFloatField("QTY");
    cds.AddStringField("FLAG", 1);
    cds.CreateDataSet();
    AddRow("A", 1, "S");
    AddRow("B", 2, "N");
    // Appending leaves the cursor on the last row; the tests count on starting at row 1.
    cds.First();
    source.SetDataSet(&cds);
    grid.SetDataSource(&source);
    for (const char* field : {"CODE", "QTY", "FLAG"}) grid.Columns().Add(field);
    grid.AddObserver(&columnLog);
  }
  void AddRow(const char* code, double qty, const char* flag) {
    cds.Append();
    cds.FieldByName("CODE").SetAsString(code);
    cds.FieldByName("QTY").SetAsFloat(qty);
    cds.FieldByName("FLAG").SetAsString(flag);
    cds.Post();
  }
  double Qty() const { return cds.FieldByName("QTY").AsFloat(); }
  std::string Column() const { return grid.SelectedColumn()->FieldName(); }
  // Each handler logs the column selected while it runs, so an exit names the old column and an
  // enter the new one. Moving from QTY to FLAG gives exit QTY, column FLAG, enter FLAG.
  void LogColumnMoves() {
    grid.OnColExit = [this](TDBSortGrid& g) { events.push_back("exit " + Column(g)); };
    grid.OnColEnter = [this](TDBSortGrid& g) { events.push_back("enter " + Column(g)); };
  }
  static std::string Column(TDBSortGrid& g) { return g.SelectedColumn()->FieldName(); }

  TClientDataSet cds{"cdsTeste"};
  TDataSource source{"dtsTeste"};
  TDBSortGrid grid{nullptr, "dbgTeste"};
  std::vector<std::string> events;
  ColumnLog columnLog{events};
};

TEST_F(GridTest, LeavingAColumnWritesTheEditorThenExitsThenEnters) {
  grid.UserSelectColumn("QTY");
  LogColumnMoves();
  cds.FieldByName("QTY").OnChange = [this](TField&) { events.push_back("write QTY"); };
  events.clear();

  // With true the text is typed over, so the editor holds 7; with false it would be appended to
  // the 1 already there.
  grid.UserType("7", true);
  EXPECT_TRUE(grid.UserSelectColumn("FLAG"));

  EXPECT_EQ(events,
            (std::vector<std::string>{"write QTY", "exit QTY", "column FLAG", "enter FLAG"}));
  EXPECT_EQ(Qty(), 7);
  EXPECT_FALSE(grid.EditorMode());
  // Leaving a column writes the field but does not post the record.
  EXPECT_EQ(cds.State(), TDataSetState::Edit);
}

TEST_F(GridTest, TextTheFieldRefusesKeepsTheColumnAndTheEditor) {
  grid.UserSelectColumn("QTY");
  LogColumnMoves();
  // Not a number, so the write to the float field fails. That happens before the exit handler, and
  // the error becomes one shown line instead of an exception to the caller.
  grid.UserType("x", true);
  events.clear();

  EXPECT_FALSE(grid.UserSelectColumn("FLAG"));

  EXPECT_EQ(Column(), "QTY");
  EXPECT_TRUE(grid.EditorMode());
  EXPECT_EQ(grid.EditorText(), "x");
  EXPECT_EQ(Qty(), 1);
  EXPECT_TRUE(events.empty()) << "the column exit ran after a failed write";
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("exception"), std::string::npos);
}

TEST_F(GridTest, AFailingColumnExitKeepsTheColumn) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    size_t messages;
  };
  // Either failure makes the move return false with CODE still selected; they differ only in
  // whether the person is told.
  const Case cases[] = {
      {"abort is silent", [] { Abort(); }, 0},
      {"an error is lines once", [] { throw EDatabaseError("refused"); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines.clear();
    grid.OnColExit = [&c](TDBSortGrid&) { c.fail(); };
    EXPECT_FALSE(grid.UserSelectColumn("QTY"));
    EXPECT_EQ(Column(), "CODE");
    EXPECT_EQ(lines.size(), c.messages);
  }
}

TEST_F(GridTest, AFocusMoveByTheExitHandlerReplacesTheMoveUnderWay) {
  grid.UserSelectColumn("QTY");
  LogColumnMoves();
  grid.OnColExit = [this](TDBSortGrid& g) {
    events.push_back("exit " + Column(g));
    // This nested move is the one that counts: it logs column CODE and enter CODE without a second
    // exit, and the outer move to FLAG is dropped.
    g.SetSelectedField("CODE");  // a check putting the person back on the field at fault
    Abort();
  };
  events.clear();

  grid.UserSelectColumn("FLAG");

  EXPECT_EQ(Column(), "CODE");
  EXPECT_EQ(events, (std::vector<std::string>{"exit QTY", "column CODE", "enter CODE"}));
}

// A view a step behind the grid clicks a row just deleted or a column just hidden: the
// click is shown as an internal error and changes nothing, and nothing is raised past
// the dispatcher into the toolkit that delivered it.
TEST_F(GridTest, ClicksOnWhatTheGridNoLongerShowsAreShownAndChangeNothing) {
  grid.Columns()[1].SetVisible(false);
  // An edit is left open so that a stale click that posted or cancelled the record would show in
  // the state checked at the end.
  cds.Edit();
  cds.FieldByName("CODE").SetAsString("X");
  events.clear();
  // Rows count from 1 and there are two, so 3 and 0 lie just outside either end. QTY exists but is
  // hidden, while NONE never existed.
  const std::function<bool()> stale[] = {
      [this] { return grid.UserSelectRow(3); },
      [this] { return grid.UserSelectRow(0); },
      [this] { return grid.UserSelectColumn("QTY"); },
      [this] { return grid.UserSelectColumn("NONE"); },
      [this] { return grid.UserClickTitle("NONE"); },
  };
  for (const auto& click : stale) {
    lines.clear();
    // Starts as true so that the false expected below can only come from the click itself.
    bool completed = true;
    EXPECT_NO_THROW(completed = click());
    EXPECT_FALSE(completed);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("exception \"Ocorreu um erro interno", 0), 0u) << lines[0];
  }
  EXPECT_EQ(cds.State(), TDataSetState::Edit);
  EXPECT_EQ(cds.RecNo(), 1);
  EXPECT_EQ(Column(), "CODE");
  EXPECT_TRUE(events.empty());
}

TEST_F(GridTest, TabMovesBetweenVisibleColumnsOnly) {
  grid.Columns()[1].SetVisible(false);
  grid.UserKey(VK_TAB, {});
  EXPECT_EQ(Column(), "FLAG");
  // FLAG is the last visible column: Tab stays there and does not wrap round.
  grid.UserKey(VK_TAB, {});
  EXPECT_EQ(Column(), "FLAG");
  grid.UserKey(VK_TAB, {.shift = true});
  EXPECT_EQ(Column(), "CODE");
}

TEST_F(GridTest, TheScreensKeyHandlersCanDiscardKeys) {
  // The handler gets each character by reference, and setting it to 0 discards it. Of "1a2" only
  // the a is dropped, which leaves "12".
  grid.OnKeyPress = [](TDBSortGrid&, char32_t& key) {
    if (key >= U'a' && key <= U'z') key = 0;
  };
  int deletions = 0;
  grid.OnDeleteRecord = [&deletions](TDBSortGrid&) { ++deletions; };
  grid.OnKeyDown = [](TDBSortGrid&, int& key, ShiftState) {
    if (key == VK_DOWN || key == VK_DELETE) key = 0;
  };
  grid.UserSelectColumn("QTY");

  grid.UserType("1a2", true);
  grid.UserKey(VK_DOWN, {});
  grid.UserKey(VK_DELETE, {.ctrl = true});

  EXPECT_EQ(grid.EditorText(), "12");
  EXPECT_EQ(cds.RecNo(), 1);
  EXPECT_EQ(deletions, 0);

  // The same key now gets through, which shows that it was the handler that held the deletion back
  // before.
  grid.OnKeyDown = nullptr;
  grid.UserKey(VK_DELETE, {.ctrl = true});
  EXPECT_EQ(deletions, 1);
}

TEST_F(GridTest, TypingPutsABrowsedRowIntoEditAndAnEmptySetIntoInsert) {
  struct Case {
    bool empty;
    TDataSetState state;
    const char* editor;
  };
  // On the browsed row Z is appended to the A already there; on the empty set a blank row is
  // inserted, so the editor holds Z alone.
  for (const Case& c :
       {Case{false, TDataSetState::Edit, "AZ"}, Case{true, TDataSetState::Insert, "Z"}}) {
    SCOPED_TRACE(c.empty ? "empty set" : "browsed row");
    if (c.empty) cds.EmptyDataSet();
    grid.UserType("Z", false);
    EXPECT_EQ(cds.State(), c.state);
    EXPECT_EQ(grid.EditorText(), c.editor);
    // The first Escape closes the editor and the second cancels the record, so the next case
    // starts from Browse.
    grid.UserKey(VK_ESCAPE, {});
    grid.UserKey(VK_ESCAPE, {});
  }
}

TEST_F(GridTest, CellsThatCannotBeEditedIgnoreTypingButTheScreenStillSeesTheKeys) {
  int seen = 0;
  grid.OnKeyPress = [&seen](TDBSortGrid&, char32_t&) { ++seen; };
  // First the column alone is read-only, then the whole grid. The key handler runs before either
  // check, so it counts one key for each.
  grid.Columns()[0].SetReadOnly(true);
  grid.UserType("Z", false);
  grid.Columns()[0].SetReadOnly(false);
  grid.ReadOnly = true;
  grid.UserType("Z", false);

  EXPECT_EQ(seen, 2);
  EXPECT_EQ(cds.State(), TDataSetState::Browse);
  EXPECT_FALSE(grid.EditorMode());
}

TEST_F(GridTest, RowKeysPostLeftRowsAndAppendBelowTheLastOne) {
  grid.UserSelectColumn("QTY");
  grid.UserType("5", true);

  grid.UserKey(VK_DOWN, {});  // leaves row 1: the typed value is written and posted
  EXPECT_EQ(cds.State(), TDataSetState::Browse);
  EXPECT_EQ(cds.RecNo(), 2);

  grid.UserKey(VK_DOWN, {});  // below the last row: a new one
  EXPECT_EQ(cds.State(), TDataSetState::Insert);
  EXPECT_EQ(cds.RecordCount(), 3);

  int inserts = 0;
  // Counting inserts also catches a blank row that is dropped and replaced by another, which would
  // leave the record count at 3.
  cds.BeforeInsert = [&inserts](TDataSet&) { ++inserts; };
  grid.UserKey(VK_DOWN, {});  // the blank row is not followed by another
  EXPECT_EQ(inserts, 0);
  EXPECT_EQ(cds.RecordCount(), 3);

  grid.UserKey(VK_UP, {});  // leaving it blank drops it
  EXPECT_EQ(cds.State(), TDataSetState::Browse);
  EXPECT_EQ(cds.RecordCount(), 2);

  grid.UserSelectRow(1);
  EXPECT_EQ(Qty(), 5);
}

TEST_F(GridTest, EscapeClosesTheEditorFirstAndThenCancelsTheRecord) {
  grid.UserSelectColumn("QTY");
  grid.UserType("9", true);
  grid.UserKey(VK_ESCAPE, {});
  EXPECT_FALSE(grid.EditorMode());
  EXPECT_EQ(cds.State(), TDataSetState::Edit);
  // The 9 was only in the editor and never reached the field.
  EXPECT_EQ(Qty(), 1);

  grid.UserType("8", true);
  grid.UserKey(VK_RETURN, {});  // Enter writes the editor and closes it
  EXPECT_FALSE(grid.EditorMode());
  EXPECT_EQ(Qty(), 8);

  // No editor is open now, so a single Escape cancels the record and undoes the 8 already written
  // to the field.
  grid.UserKey(VK_ESCAPE, {});
  EXPECT_EQ(cds.State(), TDataSetState::Browse);
  EXPECT_EQ(Qty(), 1);
}

TEST_F(GridTest, BackspaceRemovesACharacterAndReplaceTypesOverTheText) {
  // This letter takes two bytes in UTF-8, so Backspace must remove a whole character and not one
  // byte.
  grid.UserType("é", false);
  EXPECT_EQ(grid.EditorText(), "Aé");
  grid.UserKey(VK_BACK, {});
  EXPECT_EQ(grid.EditorText(), "A");
  grid.UserType("xy", true);
  EXPECT_EQ(grid.EditorText(), "xy");
}

TEST_F(GridTest, F2SelectsTheCellsTextSoTypingReplacesItUntilTheCaretMoves) {
  grid.UserSelectColumn("QTY");
  cds.Edit();
  cds.FieldByName("QTY").SetAsFloat(23.5);
  cds.Post();
  grid.UserKey(VK_F2, {});
  ASSERT_TRUE(grid.EditorMode());
  grid.UserType("5", false);
  EXPECT_EQ(grid.EditorText(), "5");

  // Drops the typed 5, so the next F2 opens on the field's own text, selected again.
  grid.UserKey(VK_ESCAPE, {});
  grid.UserKey(VK_F2, {});
  grid.UserKey(VK_END, {});  // the caret goes to the end: typing appends again
  grid.UserType("1", false);
  EXPECT_EQ(grid.EditorText(), cds.FieldByName("QTY").EditText() + "1");
  EXPECT_EQ(Column(), "QTY") << "End with the editor open moves the caret, not the column";
}

// Six rows; each key starts on row 3 of column QTY with a page of two rows.
struct PagingCase {
  int key;
  bool ctrl;
  // Where the key should end up. From row 3 with a page of two, PageDown gives 5 and PageUp 1;
  // Home and End change the column alone, or the row alone with Ctrl.
  int row;
  const char* column;
};

TEST_F(GridTest, PagingAndHomeEndMoveRowsAndColumnsWithoutAppending) {
  for (const char* code : {"C", "D", "E", "F"}) AddRow(code, 3, "N");
  grid.VisibleRowCount = 2;
  const PagingCase cases[] = {
      {VK_NEXT, false, 5, "QTY"}, {VK_PRIOR, false, 1, "QTY"}, {VK_HOME, false, 3, "CODE"},
      {VK_END, false, 3, "FLAG"}, {VK_HOME, true, 1, "QTY"},   {VK_END, true, 6, "QTY"},
  };
  for (const PagingCase& c : cases) {
    // Each case moves the cursor, so the start is set again every time.
    grid.UserSelectRow(3);
    grid.UserSelectColumn("QTY");
    grid.UserKey(c.key, ShiftState{.ctrl = c.ctrl});
    EXPECT_EQ(cds.RecNo(), c.row) << "key " << c.key << (c.ctrl ? " ctrl" : "");
    EXPECT_EQ(Column(), c.column) << "key " << c.key << (c.ctrl ? " ctrl" : "");
  }
  grid.UserSelectRow(6);
  grid.UserKey(VK_NEXT, {});
  EXPECT_EQ(cds.RecordCount(), 6) << "PageDown on the last row appended one";
  EXPECT_EQ(cds.State(), TDataSetState::Browse);

  // A typed value is written and posted before the page moves.
  grid.UserSelectRow(1);
  grid.UserType("7", true);
  grid.UserKey(VK_NEXT, {});
  EXPECT_EQ(cds.State(), TDataSetState::Browse);
  // PageDown went on to row 3, so this returns to row 1 to read the value posted there. The column
  // is still QTY from the last case.
  grid.UserKey(VK_HOME, ShiftState{.ctrl = true});
  EXPECT_EQ(Qty(), 7);
}

TEST_F(GridTest, DrawingShowsTheScreensTextsAndPicturesForAnyRow) {
  std::vector<CellState> states;
  // The handler reads the dataset as if the drawn row were current: for row 2 it sees B, although
  // the cursor is back on row 1 afterwards.
  grid.OnDrawColumnCell = [this, &states](TDBSortGrid&, const CellInfo&, TColumn& column,
                                          CellState state, CellContent& content) {
    states.push_back(state);
    if (column.FieldName() == "FLAG") {
      const bool ticked = cds.FieldByName("FLAG").AsString() == "S";
      content.picture = ticked ? CellPicture::Checked : CellPicture::Unchecked;
    } else if (column.FieldName() == "CODE" && !state.editing) {
      content.text = "name of " + cds.FieldByName("CODE").AsString();
    }
  };

  // Rows count from 1 here and columns from 0, so this is FLAG of the first row.
  EXPECT_EQ(grid.DrawCell(1, 2).picture, CellPicture::Checked);
  EXPECT_EQ(grid.DrawCell(2, 2).picture, CellPicture::Unchecked);
  EXPECT_EQ(grid.DrawCell(2, 0).text, "name of B");
  EXPECT_EQ(grid.DrawCell(1, 1).text, "1");
  EXPECT_EQ(cds.RecNo(), 1) << "drawing moved the cursor";

  states.clear();
  grid.UserType("Q", false);
  EXPECT_EQ(grid.DrawCell(1, 0).text, "AQ");
  grid.DrawCell(2, 0);
  // One state for each of the two drawings since the list was cleared: first the cell being
  // edited, then the same column in the other row.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_TRUE(states[0].selected && states[0].focused && states[0].editing);
  EXPECT_FALSE(states[1].selected || states[1].focused || states[1].editing);
  EXPECT_THROW(grid.DrawCell(3, 0), Exception);
}

TEST_F(GridTest, TheEditButtonRunsOnlyWhereTheColumnShowsOneAndItsValueReachesTheEditor) {
  int clicks = 0;
  grid.OnEditButtonClick = [this, &clicks](TDBSortGrid&) {
    ++clicks;
    cds.Edit();
    cds.FieldByName("CODE").SetAsString("K");
  };
  // The editor is open, but the column has no button yet, so the click must not reach the handler.
  grid.UserKey(VK_F2, {});
  grid.UserClickEditButton();
  EXPECT_EQ(clicks, 0);

  grid.Columns()[0].SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
  grid.UserClickEditButton();
  EXPECT_EQ(clicks, 1);
  // The handler changed the field, not the editor; the open editor has to take up the new value.
  EXPECT_EQ(grid.EditorText(), "K");
}

TEST_F(GridTest, GridFunctionsFindColumnsAndReadTheTextBeingTyped) {
  EXPECT_EQ(IndiceCol(grid, "qty"), 1);
  EXPECT_EQ(IndiceCol(grid, "NONE"), -1);
  EXPECT_EQ(GridText(grid, "QTY", false), "1");

  grid.UserSelectColumn("QTY");
  // The text is still only in the editor. GridText returns it for the selected column and the
  // field's text for the others, and an unknown column gives an empty text.
  grid.UserType("2,5", true);
  EXPECT_EQ(GridText(grid, "QTY", false), "2,5");
  EXPECT_EQ(GridText(grid, "CODE", false), "A");
  EXPECT_EQ(GridText(grid, "NONE", false), "");
}

}  // namespace
}  // namespace rg
