#include <gtest/gtest.h>

#include "platform/Format.h"
#include "tests/unit/platform/DataSetFixture.h"

namespace rg::test {
namespace {

class PacketFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    GlobalFormatSettings() = FormatSettings{};
    AddLayout(set);
    set.LoadFromPacket(FivePacket());
  }
  void EditQty(double qty) {
    set.Edit();
    set.FieldByName("QTY").SetAsFloat(qty);
    set.Post();
  }
  TClientDataSet set{"cdsTest"};
};

TEST_F(PacketFixture, ChangeCountCountsRecordsNotWrites) {
  EditQty(7);
  EditQty(8);  // the same record again
  EXPECT_EQ(set.ChangeCount(), 1);
  EditQty(8);  // nothing differs: nothing logged
  set.Next();
  set.Edit();
  set.FieldByName("QTY").SetAsFloat(1.5);  // its own value
  set.Post();
  EXPECT_EQ(set.ChangeCount(), 1);

  set.Append();
  set.FieldByName("CODE").SetAsString("F");
  set.Post();
  EXPECT_EQ(set.ChangeCount(), 2);
  set.Delete();  // inserted, then deleted: no trace
  EXPECT_EQ(set.ChangeCount(), 1);
  set.First();
  set.Delete();  // modified, then deleted: still one change
  EXPECT_EQ(set.ChangeCount(), 1);
  set.Delete();
  EXPECT_EQ(set.ChangeCount(), 2);

  set.MergeChangeLog();
  EXPECT_EQ(set.ChangeCount(), 0);
  set.LogChanges = false;
  EditQty(1);
  EXPECT_EQ(set.ChangeCount(), 0);
}

TEST_F(PacketFixture, DataRoundTripsEveryRecordInLoadOrderWhateverTheView) {
  EditQty(7);
  set.SetIndexFieldNames("CODE");
  set.SetFilter("CODE = 'A'");
  set.SetFiltered(true);
  const DataPacket packet = set.ToPacket();
  ASSERT_EQ(packet.RowCount(), 5u);
  EXPECT_EQ(packet.RowAt(0)[3], Variant(7.0));
  EXPECT_EQ(packet.RowAt(1)[0], Variant("A"));

  TClientDataSet copy("copy");
  AddLayout(copy);
  copy.SetData(set.Data());
  EXPECT_TRUE(copy.Active());
  EXPECT_EQ(copy.RecNo(), 1);
  EXPECT_EQ(copy.ChangeCount(), 0);
  EXPECT_EQ(copy.ToPacket(), packet);
  EXPECT_EQ(copy.FieldByName("LOC").AsString(), "L1    ");
}

TEST_F(PacketFixture, PacketWithoutAPersistentFieldIsRefusedAndChangesNothing) {
  set.Next();
  EditQty(7);
  DataPacket packet({{"code", FieldType::String, 10}, {"NAME", FieldType::String, 20}});
  packet.AddRow({"X", "only"});
  try {
    set.LoadFromPacket(packet);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'LOC' not found in the data packet of cdsTest");
  }
  EXPECT_EQ(set.RecordCount(), 5);
  EXPECT_EQ(set.RecNo(), 2);
  EXPECT_EQ(set.ChangeCount(), 1);
  EXPECT_EQ(set.FieldByName("QTY").AsFloat(), 7);
}

TEST_F(PacketFixture, ValuesAreReadAsTheFieldTypesOrRefusedNamingFieldAndRow) {
  // Lower-case names, as PostgreSQL answers them; numbers arrive as text or integers.
  DataPacket packet({{"dt", FieldType::String, 20},
                     {"qty", FieldType::String, 10},
                     {"n", FieldType::Float, 0},
                     {"loc", FieldType::String, 6},
                     {"name", FieldType::String, 30},
                     {"code", FieldType::String, 10}});
  packet.AddRow({"2026-12-18", "1,5", 2.0, "L3", "a name longer than twenty", "K"});
  set.LoadFromPacket(packet);
  EXPECT_EQ(set.FieldByName("QTY").Value(), Variant(1.5));
  EXPECT_EQ(set.FieldByName("N").Value().Type(), VarType::Integer);
  EXPECT_EQ(set.FieldByName("DT").AsDateTime(), EncodeDate(2026, 12, 18));
  EXPECT_EQ(set.FieldByName("LOC").AsString(), "L3    ");
  EXPECT_EQ(set.FieldByName("NAME").AsString(), "a name longer than t");

  packet.AddRow({"2026-12-18", "abc", 1.0, "", "", "K2"});
  try {
    set.LoadFromPacket(packet);
    FAIL();
  } catch (const EDatabaseError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("row 2"), std::string::npos) << message;
    EXPECT_NE(message.find("'QTY'"), std::string::npos) << message;
  }
  EXPECT_EQ(set.RecordCount(), 1);
  EXPECT_EQ(set.FieldByName("CODE").AsString(), "K");
}

TEST_F(PacketFixture, ExtraPacketFieldsTravelAlongAfterTheLayout) {
  DataPacket packet = FivePacket();
  DataPacket wider([&] {
    auto defs = packet.Fields();
    defs.insert(defs.begin(), FieldDef{"CDFILIMOVI", FieldType::String, 4});
    return defs;
  }());
  for (const Row& row : packet.Rows()) {
    Row r = row;
    r.insert(r.begin(), Variant("0001"));
    wider.AddRow(r);
  }
  set.LoadFromPacket(wider);
  EXPECT_EQ(set.FindField("CDFILIMOVI"), nullptr);
  set.Append();
  set.FieldByName("CODE").SetAsString("F");
  set.Post();
  const DataPacket out = set.ToPacket();
  ASSERT_EQ(out.Fields().size(), 7u);
  EXPECT_EQ(out.Fields().back().name, "CDFILIMOVI");
  EXPECT_EQ(out.RowAt(0)[6], Variant("0001"));
  EXPECT_TRUE(out.RowAt(5)[6].IsNull());
}

TEST(PacketLayout, WithoutPersistentFieldsThePacketIsTheLayout) {
  TClientDataSet set("dyn");
  EXPECT_THROW(set.CreateDataSet(), EDatabaseError);
  int opened = 0;
  set.AfterOpen = [&](TDataSet&) { ++opened; };
  set.SetData(Variant(FivePacket()));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(set.FieldCount(), 6u);
  EXPECT_EQ(set.FieldByName("loc").DataType(), FieldType::FixedString);
  set.SetData(Variant(FivePacket()));  // already open: no second open
  EXPECT_EQ(opened, 1);
  set.Close();
  EXPECT_EQ(set.FieldCount(), 6u);
  set.CreateDataSet();
  EXPECT_TRUE(set.IsEmpty());
}

TEST_F(PacketFixture, EmptyDataSetDropsRecordsAndTheLog) {
  EditQty(3);
  set.EmptyDataSet();
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_EQ(set.ChangeCount(), 0);
  EXPECT_EQ(set.State(), TDataSetState::Browse);
  set.Append();
  set.FieldByName("CODE").SetAsString("F");
  set.Post();
  EXPECT_EQ(set.ToPacket().RowCount(), 1u);
}

}  // namespace
}  // namespace rg::test
