/*
 * Checks how a client data set orders its view, finds records in it and keeps hold of them. The
 * OrderFixture tests start from five records loaded as C A E B D; the locate table and the 200-row
 * test build their own sets. An index or a filter changes the view while the load order stays
 * underneath and returns when the index is cleared. RecNo counts from 1 within the current view,
 * so a record may change its number without the cursor leaving it.
 */
#include <gtest/gtest.h>

#include "platform/Format.h"
#include "tests/unit/platform/DataSetFixture.h"

namespace rg::test {
namespace {

class OrderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    AddLayout(set);
    set.LoadFromPacket(FivePacket());
  }
  TClientDataSet set{"cds"};
};

// E has a null LOC and leads. Under LOC;N the two L1 records go by N, B with 20 before C with 30;
// under LOC alone they tie and load order decides, C before B. A sort that is not stable would
// fail the second expectation.
TEST_F(OrderFixture, IndexOrdersByTheFieldsWithNullsFirstAndKeepsEqualKeysInLoadOrder) {
  set.SetIndexFieldNames("LOC;N");
  EXPECT_EQ(Codes(set), (std::vector<std::string>{"E", "B", "C", "A", "D"}));
  set.SetIndexFieldNames("LOC");
  EXPECT_EQ(Codes(set), (std::vector<std::string>{"E", "C", "B", "A", "D"}));
  set.SetIndexFieldNames("");
  EXPECT_EQ(Codes(set), (std::vector<std::string>{"C", "A", "E", "B", "D"}));
}

// B is fourth in load order and second by CODE: keeping the record means giving it a new RecNo.
TEST_F(OrderFixture, ChangingTheIndexKeepsTheCurrentRecord) {
  set.Locate("CODE", "B");
  set.SetIndexFieldNames("CODE");
  EXPECT_EQ(set.RecNo(), 2);
  EXPECT_EQ(set.FieldByName("CODE").AsString(), "B");
}

TEST_F(OrderFixture, UnknownIndexFieldLeavesTheOrder) {
  set.SetIndexFieldNames("CODE");
  // One good name does not save the list: the call is refused as a whole and the former index
  // stays in force.
  EXPECT_THROW(set.SetIndexFieldNames("CODE;NOPE"), EDatabaseError);
  EXPECT_EQ(set.IndexFieldNames(), "CODE");
  EXPECT_EQ(Codes(set), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
}

TEST_F(OrderFixture, PostedInsertsAndEditsMoveToTheirPlace) {
  set.SetIndexFieldNames("CODE");
  set.First();
  set.Insert();
  EXPECT_EQ(set.RecNo(), 1);
  set.FieldByName("CODE").SetAsString("C2");
  set.Post();
  EXPECT_EQ(Codes(set), (std::vector<std::string>{"A", "B", "C", "C2", "D", "E"}));
  EXPECT_EQ(set.RecNo(), 4);  // the cursor follows the record
  set.First();
  set.Edit();
  set.FieldByName("CODE").SetAsString("Z");
  set.Post();
  EXPECT_EQ(Codes(set), (std::vector<std::string>{"B", "C", "C2", "D", "E", "Z"}));
  EXPECT_EQ(set.RecNo(), 6);
  set.Edit();
  set.FieldByName("CODE").SetAsString("BB");
  set.Post();
  EXPECT_EQ(set.RecNo(), 2);
  set.SetIndexFieldNames("");
  // Moves in the index leave load order alone. C2 was stored in front of A, the current record at
  // the insert, and BB is that same A after two renames.
  EXPECT_EQ(Codes(set), (std::vector<std::string>{"C", "C2", "BB", "E", "B", "D"}));
}

struct LocateCase {
  const char* name;
  const char* fields;
  Variant values;
  // The first flag ignores case, the second accepts a key that is only the start of the text; {}
  // leaves both off.
  LocateOptions options;
  const char* found;  // code of the record found, or nullptr
};

void PrintTo(const LocateCase& c, std::ostream* os) {
  *os << c.name;
}

// Keys are compared as the field's type would read them: "4,25" finds 4.25 and "L2" finds the
// padded LOC. A number must not be cut to fit, or 30.5 would find C, whose N is 30.
const LocateCase kLocates[] = {
    {"OneField", "CODE", "D", {}, "D"},
    {"TwoFields", "LOC;N", VarArrayOf({"L1", 20}), {}, "B"},
    {"FixedFieldWithoutPadding", "LOC", "L2", {}, "A"},  // first in view order
    {"NumberAsText", "QTY", "4,25", {}, "D"},
    {"CaseMatters", "NAME", "egg", {}, nullptr},
    {"CaseInsensitive", "NAME", "egg", {true, false}, "E"},
    {"Partial", "NAME", "Ca", {false, true}, "C"},
    {"PartialCaseInsensitive", "NAME", "da", {true, true}, "D"},
    {"PartialIsAPrefix", "NAME", "arrot", {false, true}, nullptr},
    {"NullKey", "LOC", Variant(), {}, "E"},
    {"ValueTheFieldCannotHold", "QTY", "abc", {}, nullptr},
    {"NoMatch", "LOC;N", VarArrayOf({"L1", 30.5}), {}, nullptr},
};

class LocateTable : public ::testing::TestWithParam<LocateCase> {};

TEST_P(LocateTable, FindsTheFirstMatchInTheViewOrKeepsTheCursor) {
  const LocateCase& c = GetParam();
  GlobalFormatSettings() = FormatSettings{};
  TClientDataSet set("cds");
  AddLayout(set);
  set.LoadFromPacket(FivePacket());
  // Last puts the cursor on D with Eof set. A failed search must leave both as they are; a hit
  // clears Eof, even in the case that finds D itself.
  set.Last();
  const bool found = set.Locate(c.fields, c.values, c.options);
  EXPECT_EQ(found, c.found != nullptr);
  EXPECT_EQ(set.FieldByName("CODE").AsString(), c.found ? c.found : "D");
  EXPECT_EQ(set.Eof(), !found);
}

INSTANTIATE_TEST_SUITE_P(Keys, LocateTable, ::testing::ValuesIn(kLocates),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(OrderFixture, LocateSearchesOnlyTheFilteredViewAndFollowsTheIndex) {
  set.SetIndexFieldNames("N");
  EXPECT_TRUE(set.Locate("LOC", "L1"));
  EXPECT_EQ(set.FieldByName("CODE").AsString(), "B");  // N 20 comes before N 30
  // The view shrinks to C D E. B, the earlier answer for L1, is now hidden, and so is A.
  set.SetFilter("N > 20");
  set.SetFiltered(true);
  EXPECT_TRUE(set.Locate("LOC", "L1"));
  EXPECT_EQ(set.FieldByName("CODE").AsString(), "C");
  EXPECT_FALSE(set.Locate("CODE", "A"));
}

TEST_F(OrderFixture, LocateSeesRecordsChangedAfterItsIndexWasBuilt) {
  EXPECT_TRUE(set.Locate("CODE;LOC", VarArrayOf({"A", "L2"})));
  set.Edit();
  set.FieldByName("LOC").SetAsString("L9");
  set.Post();
  EXPECT_FALSE(set.Locate("CODE;LOC", VarArrayOf({"A", "L2"})));
  EXPECT_TRUE(set.Locate("CODE;LOC", VarArrayOf({"A", "L9"})));
  set.Delete();
  EXPECT_FALSE(set.Locate("CODE;LOC", VarArrayOf({"A", "L9"})));
  // Two fields need two values; a single value is an error and not a search that finds nothing.
  EXPECT_THROW(set.Locate("CODE;LOC", "A"), EDatabaseError);
}

// Repeated locates remember positions; deletes, inserts and reordering must not make
// a remembered position point at another record.
TEST(LocateRepeated, StaysRightAcrossChangesToTheView) {
  TClientDataSet set("cds");
  AddLayout(set);
  std::vector<Row> rows;
  for (int i = 0; i < 200; ++i)
    rows.push_back({"K" + std::to_string(i), "n", "", 0.0, i, Variant()});
  set.LoadFromPacket(MakePacket(rows));
  auto check = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      const std::string code = "K" + std::to_string(i);
      ASSERT_TRUE(set.Locate("CODE", code)) << code;
      ASSERT_EQ(set.FieldByName("CODE").AsString(), code);
    }
  };
  // K100 stands at 101 in this pass and at 51 after the fifty deletes, so a position kept from
  // here would land on K150.
  check(100, 200);
  set.First();
  for (int i = 0; i < 50; ++i) set.Delete();  // everything shifts by 50
  check(100, 200);
  set.First();
  set.Insert();
  set.FieldByName("CODE").SetAsString("K0");
  set.Post();
  set.SetIndexFieldNames("CODE");
  check(150, 200);
  // CODE sorts as text, which puts K100 before K50. The last locate was for K199: one K0 plus the
  // hundred codes K100..K199 makes 101.
  EXPECT_EQ(set.RecNo(), 101);  // after K0 and K100..K198, before K50..K99
}

TEST_F(OrderFixture, BookmarksSurviveReorderingButNotDeletion) {
  set.Locate("CODE", "E");
  const Bookmark egg = set.GetBookmark();
  set.SetIndexFieldNames("CODE");
  set.First();
  set.GotoBookmark(egg);
  EXPECT_EQ(set.FieldByName("CODE").AsString(), "E");
  set.Delete();
  EXPECT_FALSE(set.BookmarkValid(egg));
  EXPECT_THROW(set.GotoBookmark(egg), EDatabaseError);
  set.EmptyDataSet();
  // With no record to mark, the bookmark is -1.
  EXPECT_EQ(set.GetBookmark(), -1);
}

}  // namespace
}  // namespace rg::test
