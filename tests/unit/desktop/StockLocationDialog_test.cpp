/*
 * Checks the dialog that lists a product's stock positions and puts the chosen one into the record
 * being edited. The fixture fills an in-memory database, makes it the default one and ties a
 * record and a branch together in the request. One test reads the dialog's table directly; the
 * other goes through ChooseStockLocation and works the modal dialog from a queued timer.
 */
#include "desktop/StockLocationDialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "db/SqliteDatabase.h"
#include "host/Query.h"
#include "platform/DataSet.h"

namespace rg::desktop {
namespace {

class StockLocationDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the first two rows should be listed. They go in with the newer lot first, so insertion
    // order would fail the test; L0050 of branch 0001 would come first if the branch were ignored.
    database.ExecuteScript(
        "CREATE TABLE POSESTOQ (CDFILIAL TEXT, CDPRODUTO TEXT, CDALMOXARIFE TEXT, "
        "CDLOCALESTOQ TEXT, NRLOTEESTQ TEXT, NRSUBLOTE TEXT, QTESTOQUE REAL, VRCUSTPROD REAL);"
        "INSERT INTO POSESTOQ VALUES ('0002','P1','ALM1','LOC2','L0200','1',5,1);"
        "INSERT INTO POSESTOQ VALUES ('0002','P1','ALM1','LOC1','L0100','1',12.5,1);"
        "INSERT INTO POSESTOQ VALUES ('0002','P2','ALM1','LOC1','L0300','1',9,1);"
        "INSERT INTO POSESTOQ VALUES ('0001','P1','ALM9','LOC9','L0050','1',7,1);"
        "CREATE TABLE MOVESTOQ (CDFILIAL TEXT, DTLANCMOVI TIMESTAMP, NRRETGERAL TEXT, "
        "CDPRODUTO TEXT, CDALMOXARIFE TEXT, CDLOCALESTOQ TEXT, NRLOTEESTQ TEXT, "
        "NRSUBLOTE TEXT, QTMOVI REAL, VRCUSTPROD REAL, CDOPERADOR TEXT);");
    // Taken on the day and the day before: only the day's counts back.
    for (const auto& [day, quantity] : {std::pair{18, 2.5}, std::pair{17, 4.0}}) {
      database.Execute(
          "INSERT INTO MOVESTOQ VALUES ('0002', :DIA, '1', 'P1', 'ALM1', 'LOC1', 'L0100', '1',"
          " :QT, 1, 'OPER')",
          {{"DIA", Variant(EncodeDate(2026, 12, day))}, {"QT", Variant(quantity)}});
    }
    SetDefaultDatabase(&database);
    for (const char* field :
         {"CDPRODUTO", "CDALMOXARIFE", "CDLOCALESTOQ", "NRLOTEESTQ", "NRSUBLOTE"})
      record.AddStringField(field, 20);
    record.AddDateTimeField("DTLANCMOVI");
    record.CreateDataSet();
    // The typing test tells the two endings apart by this edit: a pick leaves it open, Escape ends
    // it.
    record.Edit();
    record.FieldByName("CDPRODUTO").SetAsString("P1");
    record.FieldByName("DTLANCMOVI").SetAsDateTime(EncodeDate(2026, 12, 18));
    request.branch = "0002";
    request.record = &record;
  }
  // The default database is a member of this fixture, so the pointer is cleared before the member
  // is destroyed.
  void TearDown() override { SetDefaultDatabase(nullptr); }

  std::string Field(const char* name) const { return record.FieldByName(name).AsString(); }

  SqliteDatabase database{":memory:"};
  TClientDataSet record{"cdsAuxLocalizacao"};
  StockLocationRequest request;
};

TEST_F(StockLocationDialogTest,
       ListsTheBranchsPositionsOfTheProductOldestLotFirstWithTheDaysBalance) {
  StockLocationDialog dialog(request);
  const QTableWidget* positions = dialog.Positions();
  ASSERT_NE(positions, nullptr);
  ASSERT_EQ(positions->rowCount(), 2);
  EXPECT_EQ(positions->item(0, 2)->text(), "L0100");
  EXPECT_EQ(positions->item(1, 2)->text(), "L0200");
  // 12.5 in stock plus the 2.5 taken on the 18th; counting the 17th too would give 19. The other
  // position has no withdrawals and keeps its 5.
  EXPECT_EQ(positions->item(0, 4)->text(), "15,00000");
  EXPECT_EQ(positions->item(1, 4)->text(), "5,00000");
}

TEST_F(StockLocationDialogTest, TypingNarrowsTheListEnterPicksEscapeGivesUp) {
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<StockLocationDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* search = dialog->findChild<QLineEdit*>("search");
    // Lower case still finds LOC2, which is second in the full list, so getting it on Enter shows
    // that the list was narrowed.
    QTest::keyClicks(search, "loc2");
    QTest::keyClick(search, Qt::Key_Return);
  });
  ChooseStockLocation(request, nullptr);
  EXPECT_NE(record.State(), TDataSetState::Browse) << "the choice left the edit";
  EXPECT_EQ(Field("CDLOCALESTOQ"), "LOC2");
  EXPECT_EQ(Field("NRLOTEESTQ"), "L0200");

  QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
  ChooseStockLocation(request, nullptr);
  EXPECT_EQ(record.State(), TDataSetState::Browse);
}

}  // namespace
}  // namespace rg::desktop
