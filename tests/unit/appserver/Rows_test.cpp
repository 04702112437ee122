// SetRetGeral and GetNrRetGeral: the row writes of both screens.
#include "tests/unit/appserver/ServerFixture.h"

namespace rg::app {
namespace {

class RowsTest : public ServerTest {
 protected:
  // SetRetGeral's 20 arguments for one row of the demo day.
  std::vector<Variant> Write(const char* op, const std::string& number, const char* service,
                             const char* product, double withdrawn,
                             const char* program = "DIH08002", const char* branch = "0001") {
    return {op,  number, branch, service, DemoDay(), product, "02", "0000000210", "P", "01",
            0.0, 0.0,    0.0,    4.89,    withdrawn, program, "",   "",           "",  ""};
  }

  VariantArray Day(const char* branch = "0001") {
    return Result("GetRetGeral", {branch, consumption, list, DemoDay(), "", false}).AsArray();
  }
  DataPacket Details(const char* branch = "0001") { return Day(branch)[0].AsPacket(); }
  DataPacket Lines(const char* branch = "0001") { return Day(branch)[1].AsPacket(); }
  DataPacket Apportionment(const char* branch = "0001") { return Day(branch)[2].AsPacket(); }

  double Withdrawn(const DataPacket& rows, const char* field, const Variant& value) {
    return Field(rows, RowWhere(rows, field, value), "QTRETIRADA").ToDouble();
  }
  std::string Highest() {
    return Field(Result("GetNrRetGeral", {"0001", DemoDay()}).AsPacket(), 0, "NRRETGERAL")
        .ToString();
  }
};
RETGERAL_BOTH_DATABASES(RowsTest);

// The central kitchen proposes its apportionment under the detail rows' numbers; each
// screen's write must still reach only its own row of that number.
TEST_P(RowsTest, EachScreenWritesOnlyItsOwnRowOfANumber) {
  OpenDemoDay();
  const DataPacket before = Details();
  const std::string number =
      Field(before, RowWhere(before, "CDPRODUTO", "10"), "NRRETGERAL").ToString();
  const double line = Withdrawn(Lines(), "CDPRODUTO", "10");
  const double share = Withdrawn(before, "NRRETGERAL", number);

  Result("SetRetGeral", Write("UPD", number, "00001", "10", share + 1.123456, "DIH08000"));
  EXPECT_DOUBLE_EQ(Withdrawn(Details(), "NRRETGERAL", number), share + 1.12346);
  EXPECT_DOUBLE_EQ(Withdrawn(Lines(), "CDPRODUTO", "10"), line + 1.12346);
  EXPECT_DOUBLE_EQ(Withdrawn(Apportionment(), "NRRETGERAL", number), share);

  Result("SetRetGeral", Write("UPD", number, "00001", "10", 0.5));
  EXPECT_DOUBLE_EQ(Withdrawn(Apportionment(), "NRRETGERAL", number), 0.5);
  EXPECT_DOUBLE_EQ(Withdrawn(Lines(), "CDPRODUTO", "10"), line + 1.12346);

  EXPECT_NE(FaultOf("SetRetGeral", Write("UPD", "0000009999", "00001", "10", 1, "DIH08000")),
            "(no fault)");
}

// Without a proposal the apportionment screen starts from the detail rows; what it
// confirms under their numbers becomes the apportionment, and the line keeps its total.
TEST_P(RowsTest, AConfirmedDistributionOfDetailRowsBecomesTheApportionment) {
  OpenDemoDay("0002");
  EXPECT_EQ(Apportionment("0002").RowCount(), 0u);
  const DataPacket details = Details("0002");
  const std::string number =
      Field(details, RowWhere(details, "CDPRODUTO", "10"), "NRRETGERAL").ToString();
  const double line = Withdrawn(Lines("0002"), "CDPRODUTO", "10");

  Result("SetRetGeral", Write("UPD", number, "00001", "10", 9, "DIH08002", "0002"));
  const DataPacket rows = Apportionment("0002");
  ASSERT_EQ(rows.RowCount(), 1u);
  EXPECT_EQ(Field(rows, 0, "NRRETGERAL"), Variant(number));
  EXPECT_DOUBLE_EQ(Field(rows, 0, "QTRETIRADA").ToDouble(), 9);
  EXPECT_EQ(Field(rows, 0, "CDNMSERVICO"), Variant("00001 - ALMOÇO"));
  EXPECT_DOUBLE_EQ(Withdrawn(Lines("0002"), "CDPRODUTO", "10"), line);
}

// Rows the apportionment screen adds or removes are part of the distribution, not of the
// line: the line shows what was posted on it.
TEST_P(RowsTest, AddingAndRemovingApportionmentRowsLeavesTheLine) {
  OpenDemoDay();
  const double line = Withdrawn(Lines(), "CDPRODUTO", "10");
  const DataPacket before = Apportionment();
  const std::string proposed =
      Field(before, RowWhere(before, "CDPRODUTO", "10"), "NRRETGERAL").ToString();
  Result("SetRetGeral", Write("INS", "0000000024", "00002", "10", 3));
  Result("SetRetGeral", Write("DEL", proposed, "", "10", 0));
  EXPECT_DOUBLE_EQ(Withdrawn(Lines(), "CDPRODUTO", "10"), line);
  EXPECT_EQ(Apportionment().RowCount(), before.RowCount());
}

TEST_P(RowsTest, InsertedApportionmentRowsTakeTheNextNumber) {
  OpenDemoDay();
  EXPECT_EQ(Highest(), "0000000023");
  Result("SetRetGeral", Write("INS", "0000000024", "00002", "10", 1.5));
  EXPECT_EQ(Highest(), "0000000024");
  const DataPacket rows = Apportionment();
  const size_t added = RowWhere(rows, "NRRETGERAL", "0000000024");
  EXPECT_EQ(Field(rows, added, "CDNMSERVICO"), Variant("00002 - JANTAR"));
  EXPECT_EQ(Field(rows, added, "IDRATEIO"), Variant("S"));
  EXPECT_NE(FaultOf("SetRetGeral", Write("INS", "0000000024", "00002", "10", 1)), "(no fault)");
  Result("SetRetGeral", Write("DEL", "0000000024", "", "10", 0));
  EXPECT_EQ(Apportionment().RowCount(), 23u);
}

TEST_P(RowsTest, DeletingAGridLineRemovesItsProductFromTheDay) {
  OpenDemoDay();
  Result("SetRetGeral", Write("DEL", "", "", "50", 0, "DIH08000"));
  for (const DataPacket& rows : {Details(), Apportionment()}) {
    EXPECT_EQ(rows.RowCount(), 19u);  // oil is in four rows
    for (size_t i = 0; i < rows.RowCount(); ++i) EXPECT_NE(Field(rows, i, "CDPRODUTO"), "50");
  }
}

// Every temporary row of the day, to show that a refused write stored nothing.
DataPacket Stored(Database& db) {
  return db.Query(
      "SELECT 'D' AS T, NRRETGERAL, CDPRODUTO, CDSERVCPLA, QTRETIRADA, NRLOTEESTQ FROM TMPRETGERAL"
      " UNION ALL SELECT 'A', NRRETGERAL, CDPRODUTO, CDSERVCPLA, QTRETIRADA, NRLOTEESTQ"
      " FROM TMPRATGERAL ORDER BY 1, 2");
}

TEST_P(RowsTest, WritesNoScreenCanSendAreRefusedAndStoreNothing) {
  OpenDemoDay();
  const auto with = [&](std::vector<Variant> args, size_t at, Variant value) {
    args[at] = std::move(value);
    return args;
  };
  const auto rice = Write("UPD", "0000000001", "00001", "10", 8, "DIH08000");
  const auto added = Write("INS", "0000000024", "00002", "10", 1);
  const struct {
    std::vector<Variant> write;
    const char* fault;
  } cases[] = {
      {with(rice, 14, -1.0), "QTRETIRADA inválido: deve ser um número não negativo"},
      {with(rice, 12, -0.5), "QTDEVOLVRETI inválido"},
      {with(rice, 14, "8"), "QTRETIRADA inválido: deve ser um número"},
      {with(rice, 4, "2026-12-18"), "DTCONSPLAN inválido: deve ser uma data"},
      {with(rice, 1, "1"), "Número da retirada \"1\" inválido: deve ter 10 dígitos"},
      {with(added, 1, "99999999999999999999"), "deve ter 10 dígitos"},
      {with(added, 1, "00000000AB"), "deve ter 10 dígitos"},
      {with(added, 3, "000021"), "CDSERVCPLA com mais de 5 caracteres"},
      {with(added, 18, std::string(21, 'L')), "NRLOTEESTQ com mais de 20 caracteres"},
      {with(rice, 5, "11"), "Linha de retirada 0000000001 é do produto 10, não do produto 11"},
      {Write("DEL", "0000000001", "", "11", 0), "é do produto 10, não do produto 11"},
      {with(added, 1, "0000000001"), "Número de retirada 0000000001 já utilizado"},
      {Write("UPD", "0000000024", "00001", "10", 1, "DIH08000"), "não encontrada"},
  };
  const DataPacket before = Stored(Db());
  for (const auto& c : cases) {
    const std::string fault = FaultOf("SetRetGeral", c.write);
    EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
  }
  EXPECT_EQ(Stored(Db()), before);
  EXPECT_EQ(Highest(), "0000000023");
}

// A line the user added for a product the planning lacks is kept only as its
// apportionment; after a refresh it is still a line of the day.
TEST_P(RowsTest, ALineOfAProductThePlanningLacksIsSummedFromItsApportionment) {
  OpenDemoDay();
  Result("SetRetGeral", Write("INS", "0000000024", "00001", "12", 2));
  Result("SetRetGeral", Write("INS", "0000000025", "00002", "12", 1.5));
  const DataPacket lines = Lines();
  EXPECT_EQ(lines.RowCount(), 14u);
  EXPECT_DOUBLE_EQ(Withdrawn(lines, "CDPRODUTO", "12"), 3.5);
}

// A second line of a planned product, at another lot, has no detail rows either: it is
// summed from its apportionment rows at that lot, beside the line of the planned rows.
TEST_P(RowsTest, ALineAtAnotherLotOfAPlannedProductIsSummedFromItsApportionment) {
  OpenDemoDay("0002");
  const auto atLot = [](std::vector<Variant> write, const char* lot) {
    write[16] = "000002";
    write[17] = "SECO01";
    write[18] = lot;
    return write;
  };
  const DataPacket details = Details("0002");
  const std::string planned =
      Field(details, RowWhere(details, "CDPRODUTO", "11"), "NRRETGERAL").ToString();
  Result("SetRetGeral",
         atLot(Write("UPD", planned, "00001", "11", 2.2, "DIH08000", "0002"), "L2612C"));
  Result("SetRetGeral",
         atLot(Write("UPD", planned, "00001", "11", 2.2, "DIH08002", "0002"), "L2612C"));
  Result("SetRetGeral",
         atLot(Write("INS", "0000000004", "00001", "11", 1.5, "DIH08002", "0002"), "L2699Z"));

  const DataPacket lines = Lines("0002");
  EXPECT_EQ(lines.RowCount(), 4u);
  EXPECT_DOUBLE_EQ(Withdrawn(lines, "NRLOTEESTQ", "L2612C"), 2.2);
  EXPECT_DOUBLE_EQ(Withdrawn(lines, "NRLOTEESTQ", "L2699Z"), 1.5);
}

// A launch left open from before must not take the rows of the one working now.
TEST_P(RowsTest, ANewRowJoinsTheLaunchOpenedLast) {
  OpenDemoDay();
  const std::string earlier = list;
  OpenDemoDay();
  ASSERT_NE(list, earlier);
  Result("SetRetGeral", Write("INS", "0000000047", "00002", "10", 1.5));
  const DataPacket rows = Apportionment();
  EXPECT_EQ(Field(rows, RowWhere(rows, "NRRETGERAL", "0000000047"), "CDPRODUTO"), Variant("10"));
}

TEST_P(RowsTest, UnknownOperationsAndProgramsAreFaults) {
  OpenDemoDay();
  EXPECT_NE(FaultOf("SetRetGeral", Write("ALT", "0000000001", "00001", "10", 1)).find("ALT"),
            std::string::npos);
  EXPECT_NE(FaultOf("SetRetGeral", Write("UPD", "0000000001", "00001", "10", 1, "DIH09999"))
                .find("DIH09999"),
            std::string::npos);
}

}  // namespace
}  // namespace rg::app
