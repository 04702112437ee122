// The automatic generation: services already withdrawn, permanent rows, stock moved in
// one transaction, and the clean-up of a launch.
#include "platform/Format.h"
#include "tests/unit/appserver/ServerFixture.h"
#include "withdrawal/RetGeralTexts.h"

namespace rg::app {
namespace {

// The withdrawal screen's catalogue text of a key.
std::string ScreenText(const std::string& key) {
  for (const std::string& line : retgeral::CatalogueLines())
    if (line.rfind(key + "|", 0) == 0) return line.substr(key.size() + 1);
  ADD_FAILURE() << "no catalogue key " << key;
  return "";
}

class GenerationTest : public ServerTest {
 protected:
  double Stock(const char* branch, const char* product) {
    return Db()
        .Query("SELECT SUM(QTESTOQUE) AS QT FROM POSESTOQ WHERE CDFILIAL = :B AND CDPRODUTO = :P",
               {{"B", branch}, {"P", product}})
        .RowAt(0)[0]
        .ToDouble();
  }
  Variant Check(bool manual) {
    return Result("Vd_RetGeral", {"0001", list, DemoDay(), 0.0, manual});
  }
  RemoteReply Generate(const char* method, const Variant& rows) {
    return Call(method, {rows, "0001", "OPER", list, "0001", DemoDay()}, {4});
  }
};
RETGERAL_BOTH_DATABASES(GenerationTest);

TEST_P(GenerationTest, GeneratingMovesTheStockAndBlocksASecondGeneration) {
  const VariantArray day = OpenDemoDay();
  EXPECT_EQ(Check(false).AsArray()[1], Variant(""));
  const RemoteReply reply = Generate("Ins_Reti", day[0]);
  ASSERT_FALSE(reply.result.IsFault()) << reply.result.FaultText();
  EXPECT_DOUBLE_EQ(Stock("0001", "10"), 250 - 12.5);
  EXPECT_DOUBLE_EQ(Stock("0001", "50"), 54 - 1.75);
  // Salt moves no stock, so lunch is reported.
  ASSERT_TRUE(HasLayout(reply.result, "cdsServIrreg"));
  ASSERT_EQ(reply.result.AsPacket().RowCount(), 1u);
  EXPECT_EQ(Field(reply.result.AsPacket(), 0, "CDSERVFILI"), Variant("00001 - ALMOÇO"));

  // A retry after a time-out, or another screen that checked before this one generated,
  // reaches the generation itself: refused with the screen's own text, stock taken once.
  const RemoteReply again = Generate("Ins_Reti", day[0]);
  ASSERT_TRUE(again.result.IsFault());
  EXPECT_EQ(again.result.FaultText(),
            Format(ScreenText("SERV_RET"),
                   {"18/12/2026", "\r00001 ALMOÇO\r00002 JANTAR\r00003 DESJEJUM"}));
  EXPECT_DOUBLE_EQ(Stock("0001", "10"), 250 - 12.5);

  const VariantArray blocked = Check(true).AsArray();
  EXPECT_EQ(blocked[1], Variant("SERV_RET"));
  ASSERT_TRUE(HasLayout(blocked[0], "cdsVdRetDia"));
  EXPECT_EQ(blocked[0].AsPacket().RowCount(), 3u);
  const Variant taken = Result("Vd_QntJaReti", {"0001", DemoDay(), "10"});
  EXPECT_DOUBLE_EQ(Field(taken.AsPacket(), 0, "QNTMOVI").ToDouble(), 12.5);
}

TEST_P(GenerationTest, ARowWithoutEnoughStockIsRecordedButMovesNothing) {
  const VariantArray day = OpenDemoDay();
  Db().Execute("UPDATE POSESTOQ SET QTESTOQUE = 10 WHERE CDFILIAL = '0001' AND CDPRODUTO = '10'");
  const RemoteReply reply = Generate("Ins_Reti_Rat", day[5]);
  ASSERT_FALSE(reply.result.IsFault()) << reply.result.FaultText();
  // Rice of lunch (8) is taken; dinner's 4.5 no longer fits.
  EXPECT_DOUBLE_EQ(Stock("0001", "10"), 2);
  const DataPacket& services = reply.result.AsPacket();
  ASSERT_EQ(services.RowCount(), 2u);
  EXPECT_EQ(Field(services, 1, "CDSERVFILI"), Variant("00002 - JANTAR"));
}

// A service without dishes leaves dish type, dish and dish branch empty, which the
// screen's packet carries as null.
TEST_P(GenerationTest, ARowWithoutADishIsGenerated) {
  const VariantArray day = OpenDemoDay();
  const DataPacket& proposed = day[5].AsPacket();
  DataPacket rows(proposed.Fields());
  Row row = proposed.RowAt(0);
  for (const char* field : {"CDTIPOPRAT", "CDPRATO", "CDFILAUXPRAT", "NRLOTEESTQ"})
    row[static_cast<size_t>(proposed.FieldIndex(field))] = Variant();
  rows.AddRow(row);
  const RemoteReply reply = Generate("Ins_Reti_Rat", rows);
  ASSERT_FALSE(reply.result.IsFault()) << reply.result.FaultText();
  const DataPacket stored = Db().Query("SELECT CDTIPOPRAT, CDPRATO FROM RETGERAL");
  ASSERT_EQ(stored.RowCount(), 1u);
  EXPECT_EQ(stored.RowAt(0)[0], Variant(""));
}

// The last row cannot be stored, so nothing of the generation may stay.
TEST_P(GenerationTest, AFailedGenerationLeavesStockAndRowsAsTheyWere) {
  const VariantArray day = OpenDemoDay();
  const DataPacket& good = day[0].AsPacket();
  DataPacket rows(good.Fields());
  for (const Row& row : good.Rows()) rows.AddRow(row);
  Row broken = good.RowAt(0);
  broken[static_cast<size_t>(good.FieldIndex("DTCONSPLAN"))] = Variant();
  rows.AddRow(broken);
  EXPECT_TRUE(Generate("Ins_Reti", rows).result.IsFault());
  EXPECT_DOUBLE_EQ(Stock("0001", "10"), 250);
  EXPECT_EQ(Db().Query("SELECT NRRETGERAL FROM RETGERAL").RowCount(), 0u);
  EXPECT_EQ(Db().Query("SELECT CDPRODUTO FROM MOVESTOQ").RowCount(), 0u);
}

TEST_P(GenerationTest, RowsWithoutTheFieldsOfTheLayoutAreRefused) {
  OpenDemoDay();
  DataPacket rows({{"CDPRODUTO", FieldType::String, 10}, {"QTRETIRADA", FieldType::Float, 0}});
  rows.AddRow({"10", 1.0});
  EXPECT_NE(FaultOf("Ins_Reti", {rows, "0001", "OPER", list, "0001", DemoDay()})
                .find("the rows have no field CDTIPORETI"),
            std::string::npos);
}

TEST_P(GenerationTest, ClosingTheLaunchRemovesWhatItLeftOnTheServer) {
  OpenDemoDay();
  EXPECT_EQ(Result("ProDelConsPlan", {list, consumption}), Variant(""));
  EXPECT_EQ(Result("ProDelLista", {list}), Variant(""));
  for (const char* table : {"TMPRETGERAL", "TMPRATGERAL", "LISTARETI"})
    EXPECT_EQ(Db().Query(std::string("SELECT * FROM ") + table).RowCount(), 0u) << table;
  EXPECT_NE(FaultOf("GetRetGeral", {"0001", consumption, list, DemoDay(), "", false}),
            "(no fault)");
  EXPECT_NE(Result("ProDelLista", {""}), Variant(""));
}

}  // namespace
}  // namespace rg::app
