// The apportionment grid as a person types into it and sees it.
#include "host/GridFunctions.h"
#include "host/Keys.h"
#include "tests/unit/withdrawal/RatRetGeralFixture.h"

namespace rg::testing {
namespace {

TEST_F(RatRetGeralTest, SpaceAndDoubleClickToggleTheMark) {
  // The first space gives N on both rows, so it alone proves no toggling; the second space and the
  // double click on row 2 do, as its mark goes N, S, N.
  Values unmarked = RowB();
  unmarked.erase("IDRATEIO");
  Open({RowA(), unmarked}, false, [&](TfrmRatRetGeral& screen) {
    TDBSortGrid& grid = screen.dbgPadrao;
    TDataSet& rows = screen.cdsRatRetGeral;
    grid.UserSelectColumn("IDRATEIO");
    // The grid is read-only while the mark column is selected, so the space is not entered as cell
    // text and has to work through the screen's key handling.
    EXPECT_TRUE(grid.ReadOnly);
    grid.UserSelectRow(1);
    grid.UserType(" ", false);
    EXPECT_EQ(Text(rows, "IDRATEIO"), "N") << "an empty mark becomes N";
    grid.UserSelectRow(2);
    grid.UserType(" ", false);
    EXPECT_EQ(Text(rows, "IDRATEIO"), "N");
    grid.UserType(" ", false);
    EXPECT_EQ(Text(rows, "IDRATEIO"), "S");
    grid.UserDoubleClick();
    EXPECT_EQ(Text(rows, "IDRATEIO"), "N");
  });
}

// What typing one key does, by column and by whether the row is saved or being
// inserted for a service that goes by dish.
TEST_F(RatRetGeralTest, TheKeyFilterDecidesPerColumn) {
  struct Case {
    const char* column;
    bool inserting;
    const char* typed;
    const char* cellText;  // the grid's text of the column afterwards
    const char* mark;      // the row's IDRATEIO afterwards
  };
  // Accepted text replaces the cell's, so 7 turns 4,00000 into 7, while a refused key leaves the
  // formatted value: QTPREVISRETI still reads 5,00000, not 5. On a saved row an accepted quantity
  // key also turns the mark from S to N; on a row being inserted the mark stays S. CDPRATO drops
  // the letter of x1, where CDTIPOPRAT keeps it.
  const Case cases[] = {
      {"QTPREVISRETI", false, "5", "5,00000", "S"},
      {"CDSERVCPLA", false, "3", "00001", "S"},
      {"QTRETIRADA", false, "7", "7", "N"},
      {"QTRETIRADA", false, "a", "4,00000", "S"},
      // A second separator is refused, but only after the key has passed the mark rule.
      {"QTRETIRADA", false, ",", "4,00000", "N"},
      {"QTRETIRADA", false, "1,5,", "1,5", "N"},
      {"QTRETIRADA", true, "7", "7", "S"},
      {"CDSERVCPLA", true, "a2", "a2", "S"},
      {"CDTIPOPRAT", true, "x1", "x1", "S"},
      {"CDPRATO", true, "x1", "1", "S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.typed + (c.inserting ? " inserting" : ""));
    OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
      TDBSortGrid& grid = screen.dbgPadrao;
      if (c.inserting) {
        grid.UserKey(VK_INSERT, {});
        grid.UserType("2", false);  // lunch: by dish
        // Leaving the service cell with Tab hands over the code, and with it the dish type and
        // dish columns open up.
        grid.UserKey(VK_TAB, {});
      }
      grid.UserSelectColumn(c.column);
      grid.UserType(c.typed, true);
      EXPECT_EQ(GridText(grid, c.column, false), c.cellText);
      EXPECT_EQ(Text(screen.cdsRatRetGeral, "IDRATEIO"), c.mark);
      // The half-typed cell goes first and then the row's own changes, so neither is pending when
      // the screen closes.
      grid.DiscardEditor();
      screen.cdsRatRetGeral.Cancel();
    });
  }
}

TEST_F(RatRetGeralTest, TabLeavesTheMarkAndCodeCellsRefuseDeletion) {
  OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
    TDBSortGrid& grid = screen.dbgPadrao;
    grid.UserSelectColumn("QTRETIRADA");
    grid.UserKey(VK_TAB, {});
    EXPECT_EQ(Text(screen.cdsRatRetGeral, "IDRATEIO"), "S");
    for (const char* column : {"CDSERVCPLA", "CDTIPOPRAT", "CDPRATO"}) {
      grid.UserSelectColumn(column);
      for (int key : {VK_DELETE, VK_BACK}) {
        // The handler swallows a key by setting it to zero in the caller's variable, so each round
        // passes a copy and reads it back.
        int pressed = key;
        screen.dbgPadraoKeyDown(pressed, {});
        EXPECT_EQ(pressed, 0) << column;
      }
    }
    // Ctrl+Delete removes the current row in a VCL grid by default; here both rows have to stay.
    grid.UserKey(VK_DELETE, {.ctrl = true});
    EXPECT_EQ(screen.cdsRatRetGeral.RecordCount(), 2);
    EXPECT_FALSE(grid.UserClickTitle("CDSERVCPLA"));
  });
  EXPECT_TRUE(CallsOf("SetRetGeral").empty());
}

TEST_F(RatRetGeralTest, CodeColumnsShowNamesAndTheMarkAPicture) {
  OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
    TDBSortGrid& grid = screen.dbgPadrao;
    const int service = IndiceCol(grid, "CDSERVCPLA"), type = IndiceCol(grid, "CDTIPOPRAT"),
              dish = IndiceCol(grid, "CDPRATO"), mark = IndiceCol(grid, "IDRATEIO");
    EXPECT_EQ(grid.DrawCell(1, service).text, "00001 - CAFE");
    EXPECT_EQ(grid.DrawCell(1, type).text, "") << "no dish type: the default drawing";
    EXPECT_EQ(grid.DrawCell(2, type).text, "PRINCIPAL");
    EXPECT_EQ(grid.DrawCell(2, dish).text, "FEIJOADA");
    const CellContent ticked = grid.DrawCell(2, mark);
    EXPECT_EQ(ticked.picture, CellPicture::Checked);
    EXPECT_EQ(ticked.offsetX, 5);
    grid.UserSelectColumn("IDRATEIO");
    grid.UserSelectRow(2);
    grid.UserType(" ", false);
    EXPECT_EQ(grid.DrawCell(2, mark).picture, CellPicture::Unchecked);
    // The space left the row in edit, where inserting is not offered, so the change is confirmed
    // before Insert is pressed.
    screen.UserClick("sbtConfirmar");

    grid.UserKey(VK_INSERT, {});
    grid.UserType("3", false);
    grid.UserKey(VK_TAB, {});
    grid.UserSelectColumn("CDSERVCPLA");
    grid.ShowEditor();
    EXPECT_EQ(grid.DrawCell(grid.Row(), service).text, "00003") << "the code while it is edited";
    grid.DiscardEditor();
    EXPECT_EQ(grid.DrawCell(grid.Row(), service).text, "00003 - JANTAR");
    screen.cdsRatRetGeral.Cancel();
  });
}

TEST_F(RatRetGeralTest, LookupButtonsExistOnlyWhileInserting) {
  OpenOnTwoRows([&](TfrmRatRetGeral& screen) {
    TDBSortGrid& grid = screen.dbgPadrao;
    // One digit each for service, dish type and dish, in that order; 100 means that just the
    // service column has its button.
    auto buttons = [&] {
      std::string shown;
      for (const char* field : {"CDSERVCPLA", "CDTIPOPRAT", "CDPRATO"})
        shown += grid.ColumnByField(field)->ShowsEditButton() ? "1" : "0";
      return shown;
    };
    EXPECT_EQ(buttons(), "000");
    grid.UserKey(VK_INSERT, {});
    EXPECT_EQ(buttons(), "100");
    grid.UserType("2", false);
    grid.UserKey(VK_TAB, {});
    EXPECT_EQ(buttons(), "111") << "lunch goes by dish";
    grid.UserKey(VK_ESCAPE, {});
    grid.UserKey(VK_ESCAPE, {});
    EXPECT_EQ(screen.cdsRatRetGeral.State(), TDataSetState::Browse);
    // Right after the second Escape just the service digit is compared; the whole string is
    // compared once another column has been selected.
    EXPECT_EQ(buttons()[0], '0');
    grid.UserSelectColumn("QTRETIRADA");
    EXPECT_EQ(buttons(), "000");
  });
}

}  // namespace
}  // namespace rg::testing
