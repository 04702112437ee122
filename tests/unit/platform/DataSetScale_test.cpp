// The record set at sizes where its lists span many blocks, checked against a plain
// model of the codes the view should show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

#include "tests/unit/platform/DataSetFixture.h"

namespace rg::test {
namespace {

std::string CodeOf(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "K%05d", i);
  return text;
}

DataPacket Numbered(int rows) {
  std::vector<Row> values;
  for (int i = 0; i < rows; ++i)
    values.push_back({CodeOf(i), "N" + std::to_string(i % 7), i % 2 ? "L1" : "L2",
                      static_cast<double>(i), i, Variant()});
  return MakePacket(values);
}

std::vector<std::string> CodesOfPacket(const DataPacket& packet) {
  std::vector<std::string> codes;
  for (const Row& row : packet.Rows()) codes.push_back(row[0].ToString());
  return codes;
}

class Scale : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    AddLayout(set);
    set.LoadFromPacket(Numbered(5000));
    set.SetIndexFieldNames(GetParam());
    for (int i = 0; i < 5000; ++i) view.push_back(CodeOf(i));
    Sort();
  }
  bool Ordered() const { return std::string(GetParam()) == "CODE"; }
  void Sort() {
    if (Ordered()) std::sort(view.begin(), view.end());
  }
  void InsertAt(int recNo, const std::string& code) {
    set.SetRecNo(recNo);
    set.Insert();
    set.FieldByName("CODE").SetAsString(code);
    set.Post();
    view.insert(view.begin() + recNo - 1, code);  // before the record that was current
    Sort();
  }
  void DeleteAt(int recNo) {
    set.SetRecNo(recNo);
    ASSERT_EQ(set.FieldByName("CODE").AsString(), view[static_cast<size_t>(recNo) - 1]);
    set.Delete();
    view.erase(view.begin() + recNo - 1);
    ASSERT_EQ(set.RecNo(), std::min(recNo, static_cast<int>(view.size())));
  }
  void ExpectView() {
    ASSERT_EQ(set.RecordCount(), static_cast<int>(view.size()));
    for (size_t i = 0; i < view.size(); i += 37) {
      DisplayRowScope row(set, static_cast<int>(i) + 1);
      ASSERT_EQ(set.FieldByName("CODE").AsString(), view[i]) << "row " << i + 1;
    }
  }

  TClientDataSet set{"cdsScale"};
  std::vector<std::string> view;  // codes in view order
};

// Deletes and inserts scattered over the whole set keep the view, the cursor, the
// indexes of earlier locates and the load order of Data what they should be.
TEST_P(Scale, ScatteredDeletesAndInsertsKeepViewIndexesAndData) {
  ASSERT_TRUE(set.Locate("CODE", CodeOf(4321)));  // builds an index to keep up to date
  ASSERT_TRUE(set.Locate("LOC", "L1"));           // and one of two huge buckets
  std::mt19937 random(11);
  std::vector<std::string> deleted;
  for (int step = 0; step < 1500; ++step) {
    const int recNo = 1 + static_cast<int>(random() % view.size());
    if (step % 3 == 2) {
      InsertAt(recNo, "N" + std::to_string(step));
    } else {
      deleted.push_back(view[static_cast<size_t>(recNo) - 1]);
      DeleteAt(recNo);
    }
    if (HasFatalFailure()) return;
  }
  ExpectView();
  for (size_t i = 0; i < deleted.size(); i += 50) EXPECT_FALSE(set.Locate("CODE", deleted[i]));
  for (size_t i = 0; i < view.size(); i += 101) {
    ASSERT_TRUE(set.Locate("CODE", view[i])) << view[i];
    EXPECT_EQ(set.RecNo(), static_cast<int>(i) + 1);
  }
  set.SetFilter("LOC = 'L1'");
  set.SetFiltered(true);
  int l1 = 0;
  for (set.First(); !set.Eof(); set.Next()) {
    EXPECT_EQ(set.FieldByName("LOC").AsString(), "L1    ");
    ++l1;
  }
  set.SetFiltered(false);
  int expected = 0;
  for (set.First(); !set.Eof(); set.Next())
    expected += set.FieldByName("LOC").AsString() == "L1    ";
  EXPECT_EQ(l1, expected);
  // Data keeps load and insertion order, which is the view's when it has no order.
  std::vector<std::string> dataCodes = CodesOfPacket(set.Data().AsPacket());
  if (Ordered()) std::sort(dataCodes.begin(), dataCodes.end());
  EXPECT_EQ(dataCodes, view);
}

INSTANTIATE_TEST_SUITE_P(Orders, Scale, ::testing::Values("", "CODE"), [](const auto& testCase) {
  return testCase.index ? "ByCode" : "LoadOrder";
});

// Data patches the packet it handed out while nobody else holds it: it must always equal
// a packet built from scratch, and a packet someone still holds must not change.
TEST(DataAfterChanges, EqualsAFreshPacketAndLeavesHeldPacketsAlone) {
  TClientDataSet set("cdsData");
  AddLayout(set);
  set.LoadFromPacket(Numbered(3000));
  set.SetRecNo(3);
  set.Delete();  // before any packet was asked for
  const Variant first = set.Data();
  EXPECT_EQ(&set.Data().AsPacket(), &first.AsPacket()) << "unchanged, yet built anew";
  auto edit = [&](int recNo, double qty) {
    set.SetRecNo(recNo);
    set.Edit();
    set.FieldByName("QTY").SetAsFloat(qty);
    set.Post();
  };
  const std::vector<std::function<void()>> steps = {
      [&] { edit(10, -1); },
      [&] { edit(10, -2), edit(2999, -3), edit(1, -4); },
      [&] { set.SetRecNo(1500), set.Delete(); },
      [&] { edit(1500, -5), set.Delete(); },  // changed, then gone
      [&] {
        set.SetRecNo(700);
        set.Insert();
        set.FieldByName("CODE").SetAsString("NEW");
        set.Post();
        edit(700, -6);
      },
      [&] { set.Append(), set.FieldByName("CODE").SetAsString("LAST"), set.Post(); },
      [&] {
        for (int i = 1; i <= 1000; ++i) edit(i, -i);  // far behind: built again
      },
      [&] { set.EmptyDataSet(); },
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Variant held = set.Data();
    const DataPacket before = held.AsPacket();
    steps[i]();
    EXPECT_EQ(set.Data().AsPacket(), set.ToPacket()) << "step " << i;
    EXPECT_EQ(held.AsPacket(), before) << "step " << i << " changed a held packet";
    steps[i]();  // the same change again, the packet now held by the set alone
    const Variant again = set.Data();
    EXPECT_EQ(again.AsPacket(), set.ToPacket()) << "step " << i << " unheld";
    EXPECT_EQ(&set.Data().AsPacket(), &again.AsPacket()) << "unchanged, yet built anew";
  }
}

}  // namespace
}  // namespace rg::test
