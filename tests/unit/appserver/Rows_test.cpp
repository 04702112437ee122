// SetRetGeral and GetNrRetGeral: the row writes of both screens.
#include "tests/unit/appserver/ServerFixture.h"

namespace rg::app {
namespace {

class RowsTest : public ServerTest {
 protected:
  // SetRetGeral's 20 arguments for one row of the demo day.
  std::vector<Variant> Write(const char* op, const std::string& number, const char* service,
                             const char* product, double withdrawn,
                             const char* program = "DIH08002") {
    return {op,  number, "0001", service, DemoDay(), product, "02", "0000000210", "P", "01",
            0.0, 0.0,    0.0,    4.89,    withdrawn, program, "",   "",           "",  ""};
  }

  DataPacket Details() {
    return Result("GetRetGeral", {"0001", consumption, list, DemoDay(), "", false})
        .AsArray()[0]
        .AsPacket();
  }
  DataPacket Apportionment() {
    return Result("GetRetGeral", {"0001", consumption, list, DemoDay(), "", false})
        .AsArray()[2]
        .AsPacket();
  }
  std::string Highest() {
    return Field(Result("GetNrRetGeral", {"0001", DemoDay()}).AsPacket(), 0, "NRRETGERAL")
        .ToString();
  }
};
RETGERAL_BOTH_DATABASES(RowsTest);

TEST_P(RowsTest, AnUpdateReachesTheRowOfItsNumber) {
  OpenDemoDay();
  const DataPacket before = Details();
  const size_t rice = RowWhere(before, "CDPRODUTO", "10");
  const std::string number = Field(before, rice, "NRRETGERAL").ToString();
  Result("SetRetGeral", Write("UPD", number, "00001", "10", 7.123456));
  const DataPacket after = Details();
  EXPECT_DOUBLE_EQ(Field(after, RowWhere(after, "NRRETGERAL", number), "QTRETIRADA").ToDouble(),
                   7.12346);
  EXPECT_NE(FaultOf("SetRetGeral", Write("UPD", "0000009999", "00001", "10", 1, "DIH08000")),
            "(no fault)");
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
