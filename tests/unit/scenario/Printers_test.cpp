/*
 * Pins the exact text lines printed for a data set, a grid, and a screen's controls, edits and
 * state. Each test gets a fresh TinyScreen, brings it into some condition through the ordinary
 * data set or grid calls, and compares the printed lines in order. Printing must be read-only,
 * because a printer that moved the cursor or ended an edit would change the very state it reports.
 */
#include "tools/scenario/Printers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/unit/scenario/TinyScreen.h"

namespace rg::scenario {
namespace {

using ::testing::ElementsAre;
using testing::TinyScreen;

class PrintersTest : public ::testing::Test {
 protected:
  TinyScreen screen{"PLA"};
  // Declared after screen because members are initialised in that order and this reference is
  // bound to a part of it.
  TDataSet& set = screen.cdsItens;
};

TEST_F(PrintersTest, DumpShowsTheViewAsItStandsWithoutMovingTheCursor) {
  int scrolls = 0;
  set.AfterScroll = [&](TDataSet&) { ++scrolls; };
  set.Last();
  set.Edit();
  set.FieldByName("NOME").SetAsString("FEIJAO PRETO");
  // Moving to the last row may itself fire AfterScroll, so the count restarts here and covers only
  // what DumpLines does.
  scrolls = 0;
  EXPECT_THAT(
      DumpLines("cdsItens", set),
      ElementsAre("dump cdsItens state=edit filter=off rows=2 recno=2",
                  "  1  CODIGO=\"A\" NOME=\"ARROZ\"", "  2* CODIGO=\"F\" NOME=\"FEIJAO PRETO\""));
  EXPECT_EQ(set.State(), TDataSetState::Edit);
  EXPECT_EQ(set.RecNo(), 2);
  EXPECT_EQ(scrolls, 0);
}

TEST_F(PrintersTest, DumpOfAFilteredEmptyViewAndOfAClosedSet) {
  // The rows have the codes A and F, so this filter leaves an empty view, which prints recno=0.
  set.SetFilter("CODIGO = 'Z'");
  set.SetFiltered(true);
  EXPECT_THAT(DumpLines("cdsItens", set),
              ElementsAre("dump cdsItens state=browse filter=on rows=0 recno=0"));
  // A filter switched on with no text restricts nothing.
  set.SetFilter("");
  // Filtered is still true here, yet the heading says filter=off, because an empty filter text
  // counts as none.
  EXPECT_THAT(DumpLines("cdsItens", set),
              ElementsAre("dump cdsItens state=browse filter=off rows=2 recno=1", ::testing::_,
                          ::testing::_));
  set.Close();
  EXPECT_THAT(DumpLines("cdsItens", set),
              ElementsAre("dump cdsItens state=inactive filter=off rows=0 recno=0"));
}

TEST_F(PrintersTest, DumpCountsARowBeingInsertedWhereItStands) {
  // Insert puts the new row before the current one, so it takes position 1 and pushes the two
  // existing rows to 2 and 3, although it is not posted yet.
  set.First();
  set.Insert();
  set.FieldByName("CODIGO").SetAsString("C");
  EXPECT_THAT(DumpLines("cdsItens", set),
              ElementsAre("dump cdsItens state=insert filter=off rows=3 recno=1",
                          "  1* CODIGO=\"C\" NOME=null", ::testing::StartsWith("  2  "),
                          ::testing::StartsWith("  3  ")));
}

TEST_F(PrintersTest, GridShowsVisibleCellsAfterTheScreensDrawing) {
  // A hidden column keeps its heading line with visible=0 but gets no cell in the row lines, so
  // each row shows two cells for three columns.
  screen.dbgPadrao.Columns()[0].SetVisible(false);
  screen.dbgPadrao.Columns()[1].SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
  screen.dbgPadrao.Columns().Add("CODIGO");
  screen.dbgPadrao.OnDrawColumnCell = [](TDBSortGrid&, const CellInfo& cell, TColumn& column,
                                         CellState, CellContent& content) {
    // Index counts hidden columns too, which makes the column added last number 2. Its picture is
    // printed in place of the text: [x] in row 1, [ ] in row 2.
    if (column.Index() == 2)
      content.picture = cell.row == 1 ? CellPicture::Checked : CellPicture::Unchecked;
    if (column.Index() == 1) content.text = "<" + content.text + ">";
  };
  screen.dbgPadrao.SetSelectedField("NOME");
  EXPECT_THAT(GridLines(screen.dbgPadrao),
              ElementsAre("grid column=NOME editing=0", " CODIGO visible=0 button=0",
                          " NOME visible=1 button=1", " CODIGO visible=1 button=0",
                          "  1 \"<ARROZ>\" | [x]", "  2 \"<FEIJAO>\" | [ ]"));
}

TEST_F(PrintersTest, ControlsEditsAndState) {
  EXPECT_THAT(ControlLines(screen),
              ElementsAre("controls", " sbtNested=1", " sbtNo=0", " sbtOk=1"));
  EXPECT_THAT(EditLines(screen), ElementsAre(" edtNome=\"ARROZ\""));
  EXPECT_THAT(StateLines(screen), ElementsAre(" vrAtivacoes=0", " stCodigo=\"PLA\""));
}

}  // namespace
}  // namespace rg::scenario
