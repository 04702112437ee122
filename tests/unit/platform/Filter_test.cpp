/*
 * Applies filter expressions to a TClientDataSet and checks which records stay in view, or which
 * column the error names when a text is refused. A table of expressions runs over five fixed
 * records, and separate tests follow the filter through refusals, posts, option changes and
 * reloads. A filter needs both its text and SetFiltered(true) to take effect, and the tests set
 * these in either order. The last tests compare filtered counts and order with what a plain walk
 * over the records gives.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Format.h"
#include "tests/unit/platform/DataSetFixture.h"

namespace rg::test {
namespace {

// The table fills these by position. A count of 0 or more means the text must be accepted and
// errorColumn is not looked at; with -1 only the error is checked.
struct FilterCase {
  const char* text;
  int count;        // records in the view, or -1 when refused
  int errorColumn;  // 1-based column the error names
  TFilterOptions options = {};
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case with it, so it has
// to stay in the namespace of FilterCase.
void PrintTo(const FilterCase& c, std::ostream* os) {
  *os << c.text;
  // Some cases share a text and differ only in their options, such as NAME = 'ca*', so the options
  // are printed too.
  if (c.options.caseInsensitive) *os << ", case-insensitive";
  if (c.options.noPartialCompare) *os << ", no partial compare";
}

constexpr TFilterOptions kCaseInsensitive{.caseInsensitive = true};
constexpr TFilterOptions kNoPartialCompare{.noPartialCompare = true};

// FivePacket: C Carrot L1 3 30 | A Apple L2 1.5 10 | E Egg null 0 50 | B Bean L1 null 20 |
// D Date L2 4.25 40.
const FilterCase kFilters[] = {
    {"CODE = 'A'", 1, 0},
    {"code = 'a'", 0, 0},  // names ignore case, texts do not
    {"CODE <> 'A'", 4, 0},
    {"CODE > 'B' AND CODE <= 'D'", 2, 0},
    {"CODE = 'A' or CODE = 'B'", 2, 0},
    {"NOT (CODE = 'A' OR CODE = 'B') AND N >= 40", 2, 0},
    {"LOC = 'L1'", 2, 0},      // fixed length: padding is ignored
    {"LOC = 'L1    '", 2, 0},  // on both sides
    {"LOC <> 'L1'", 2, 0},     // the null location fails the comparison
    {"LOC IS NULL", 1, 0},
    {"LOC IS NOT NULL AND QTY IS NULL", 1, 0},
    {"QTY = '0'", 1, 0},  // a quoted literal is read as the field's number
    {"QTY = 0", 1, 0},
    {"QTY > '1,5'", 2, 0},
    {"QTY >= 1.5", 3, 0},
    {"QTY < -1", 0, 0},
    {"N = '20'", 1, 0},
    {"DT >= '10/12/2025'", 3, 0},  // 46001 is 2025-12-10
    {"DT < '2025-12-11'", 2, 0},
    {"NAME = 'O''Brien' OR NAME = 'Egg'", 1, 0},
    {"[NAME] = 'Egg'", 1, 0},
    {"QTY = CODE", 0, 0},
    {"(((CODE = 'A')))", 1, 0},
    {"NOPE = 'A'", -1, 1},
    {"CODE = 'A' AND ", -1, 16},
    {"CODE = 'A", -1, 8},
    {"CODE # 'A'", -1, 6},
    {"CODE 'A'", -1, 6},
    {"(CODE = 'A'", -1, 12},
    {"CODE = 'A')", -1, 11},
    {"QTY = 'abc'", -1, 7},
    {"DT = 'not a date'", -1, 6},
    {"= 'A'", -1, 1},
    {"CODE IS 'A'", -1, 9},
    // BLANK and NULL as values stand for a missing one.
    {"LOC = BLANK", 1, 0},
    {"LOC = NULL", 1, 0},
    {"QTY <> blank", 4, 0},
    {"LOC <> 'L1' OR LOC = BLANK", 3, 0},
    {"QTY = NULL OR NULL = LOC", 2, 0},
    {"LOC > BLANK", -1, 5},
    // Arithmetic, with the usual precedence; a null operand or a division by zero
    // gives null, which fails the comparison.
    {"N + 5 > 40", 2, 0},
    {"QTY + 5 > 7", 2, 0},
    {"N * 2 = 60", 1, 0},
    {"N / 4 = 2.5", 1, 0},
    {"N / 0 = 1 OR N / 0 <> 1", 0, 0},
    {"N - 10 * 2 = 10", 1, 0},
    {"(N - 10) * 2 = 40", 1, 0},
    {"-N < -30", 2, 0},
    {"QTY -1 > 2", 1, 0},
    {"N + '5' = 35", 1, 0},
    {"DT + 1 = '11/12/2025'", 1, 0},
    {"DT - DT = 0", 4, 0},
    {"NAME + LOC = 'AppleL2'", 1, 0},
    {"NAME + 1 > 2", -1, 6},
    {"-NAME = 'x'", -1, 1},
    {"(CODE = 'A') = 1", -1, 1},
    {"CODE = 'A' AND QTY", -1, 19},
    {"NOT QTY", -1, 8},
    // Upper and Lower; the other functions and operators are refused by name.
    {"Upper(NAME) = 'APPLE'", 1, 0},
    {"LOWER(code) = 'a'", 1, 0},
    {"Upper(LOC) = 'L1'", 2, 0},
    {"Upper(QTY) = 'A'", -1, 7},
    {"Substring(NAME, 1, 2) = 'Ap'", -1, 1},
    {"NAME LIKE 'A%'", -1, 6},
    {"CODE IN ('A', 'B')", -1, 6},
    // A trailing '*' makes a prefix, unless the options say otherwise.
    {"NAME = 'Ca*'", 1, 0},
    {"NAME <> 'C*'", 4, 0},
    {"LOC = 'L*'", 4, 0},
    {"NAME = '*'", 5, 0},
    {"NAME = 'ca*'", 0, 0},
    {"NAME = 'ca*'", 1, 0, kCaseInsensitive},
    {"NAME = 'Ca*'", 0, 0, kNoPartialCompare},
    {"QTY = '1*'", -1, 7},
    // Letter case.
    {"CODE = 'a'", 1, 0, kCaseInsensitive},
    {"NAME > 'b'", 4, 0, kCaseInsensitive},
    {"NAME > 'b'", 0, 0},
};

class FilterTable : public ::testing::TestWithParam<FilterCase> {
 protected:
  void SetUp() override {
    // The settings are global and another test may have changed them. The table relies on the
    // defaults: '1,5' is read with a decimal comma and '10/12/2025' as 10 December.
    GlobalFormatSettings() = FormatSettings{};
    AddLayout(set);
    set.LoadFromPacket(FivePacket());
  }
  TClientDataSet set{"cds"};
};

TEST_P(FilterTable, SelectsOrNamesTheColumn) {
  const FilterCase& c = GetParam();
  set.SetFilterOptions(c.options);
  // Filtering is already on when the text is set, so SetFilter has to apply it at once for the
  // count below to be right.
  set.SetFiltered(true);
  if (c.count >= 0) {
    set.SetFilter(c.text);
    EXPECT_EQ(set.RecordCount(), c.count) << c.text;
    return;
  }
  // The error is expected from SetFilter itself, not from a later read of the records.
  try {
    set.SetFilter(c.text);
    // FAIL also leaves the test, so an accepted text is reported once.
    FAIL() << "accepted: " << c.text;
  } catch (const EFilterError& e) {
    EXPECT_EQ(e.Code(), ErrorCode::FilterSyntax);
    // The colon after the number keeps column 1 from matching a message that names column 16.
    // Columns may lie one past the end: "CODE = 'A' AND " is 15 characters long and its missing
    // operand is reported at column 16.
    EXPECT_NE(std::string(e.what()).find("column " + std::to_string(c.errorColumn) + ":"),
              std::string::npos)
        << e.what();
    EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Expressions, FilterTable, ::testing::ValuesIn(kFilters));

// Same records and settings as the table's fixture, but without a parameter, so that single
// scenarios can use TEST_F.
class FilterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    GlobalFormatSettings() = FormatSettings{};
    AddLayout(set);
    set.LoadFromPacket(FivePacket());
  }
  TClientDataSet set{"cds"};
};

TEST_F(FilterFixture, RefusedFilterKeepsThePreviousFilterAndView) {
  set.SetFilter("LOC = 'L2'");
  set.SetFiltered(true);
  // Moves off the first record, so that a refused filter which reset the cursor would show up in
  // RecNo.
  set.Next();
  EXPECT_THROW(set.SetFilter("LOC = "), EFilterError);
  EXPECT_EQ(set.Filter(), "LOC = 'L2'");
  EXPECT_EQ(Codes(set), (std::vector<std::string>{"A", "D"}));
  // RecNo counts within the filtered view: D is the fifth record loaded but the second one with
  // L2.
  EXPECT_EQ(set.RecNo(), 2);
}

TEST_F(FilterFixture, NewFilterReappliesAndGoesToTheFirstRecord) {
  set.SetFiltered(true);
  set.SetFilter("N > 10");
  // The cursor goes to D, which also passes the next filter as its fourth record. RecNo 1
  // afterwards shows that a new filter goes to the first record and does not follow the current
  // one.
  set.Last();
  set.SetFilter("N < 50");
  EXPECT_EQ(Codes(set), (std::vector<std::string>{"C", "A", "B", "D"}));
  EXPECT_EQ(set.RecNo(), 1);
  EXPECT_TRUE(set.Bof());
  set.SetFiltered(false);
  EXPECT_EQ(set.RecordCount(), 5);
  // An empty text filters nothing, even with filtering switched on.
  set.SetFilter("");
  set.SetFiltered(true);
  EXPECT_EQ(set.RecordCount(), 5);
}

TEST_F(FilterFixture, PostedRecordsJoinOrLeaveTheFilteredView) {
  set.SetFilter("LOC = 'L1'");
  set.SetFiltered(true);
  // The current record is C, the first one with L1. Changing its location makes it fail the
  // filter, and it leaves the view on Post.
  set.Edit();
  set.FieldByName("LOC").SetAsString("L2");
  set.Post();
  EXPECT_EQ(Codes(set), (std::vector<std::string>{"B"}));
  set.Append();
  set.FieldByName("CODE").SetAsString("F");
  set.FieldByName("LOC").SetAsString("L1");
  set.Post();
  EXPECT_EQ(Codes(set), (std::vector<std::string>{"B", "F"}));
  // After Post the cursor stands on the new record, not on the one that was current before Append.
  EXPECT_EQ(set.FieldByName("CODE").AsString(), "F");
}

// A code may itself end in '*': with partial compares off it is matched whole, also
// when the options change under a filter already applied and after a reload.
TEST(FilterOptionsTest, ApplyAtOnceAndSurviveAReload) {
  TClientDataSet set("cds");
  AddLayout(set);
  const DataPacket packet = MakePacket({{"10*", "a", "", 0, 0, Variant()},
                                        {"100", "b", "", 0, 0, Variant()},
                                        {"10", "c", "", 0, 0, Variant()}});
  set.LoadFromPacket(packet);
  set.SetFilter("CODE = '10*'");
  set.SetFiltered(true);
  // As a prefix, '10*' also takes "10" itself, since nothing has to follow the prefix.
  EXPECT_EQ(Codes(set), (std::vector<std::string>{"10*", "100", "10"}));
  set.SetFilterOptions(kNoPartialCompare);
  EXPECT_EQ(Codes(set), (std::vector<std::string>{"10*"}));
  // Neither the filter nor its options are set again here, so the reload itself must keep both.
  set.LoadFromPacket(packet);
  EXPECT_EQ(Codes(set), (std::vector<std::string>{"10*"}));
  set.SetFilterOptions({});
  EXPECT_EQ(set.RecordCount(), 3);
}

// The indexed path must give what a full scan gives after every kind of change.
TEST(FilterIndex, StaysRightThroughInsertsEditsAndDeletes) {
  TClientDataSet set("big");
  AddLayout(set);
  // Codes repeat every 7 rows and locations every 3. The two share no factor, so each pair of code
  // and location occurs, and P3 with L1 comes back every 21 rows, first at i = 10.
  std::vector<Row> rows;
  for (int i = 0; i < 300; ++i)
    rows.push_back({"P" + std::to_string(i % 7), "n", "L" + std::to_string(i % 3), i * 1.0, i,
                    TDateTime(46000 + i % 5)});
  set.LoadFromPacket(MakePacket(rows));
  // Switches filtering off again before returning, so that scan walks the whole set. This also
  // lets the two calls in one EXPECT_EQ run in either order, which C++ leaves open.
  auto count = [&](const std::string& filter) {
    set.SetFilter(filter);
    set.SetFiltered(true);
    const int n = set.RecordCount();
    set.SetFiltered(false);
    return n;
  };
  // Counts by reading each record, without a filter, as the reference for count. LOC has a fixed
  // length of six and reads back padded, hence the four spaces after "L1". An empty loc accepts
  // any location.
  auto scan = [&](const std::string& code, const std::string& loc) {
    int n = 0;
    for (set.First(); !set.Eof(); set.Next())
      n += set.FieldByName("CODE").AsString() == code &&
           (loc.empty() || set.FieldByName("LOC").AsString() == loc + "    ");
    return n;
  };
  EXPECT_EQ(count("CODE = 'P3'"), scan("P3", ""));  // builds the index
  // The walk in scan leaves the cursor at the end, so it is placed again. The loop then edits
  // records 10 to 29; a few of them hold P3 already, which covers a post that leaves the code as
  // it was.
  set.SetRecNo(10);
  for (int i = 0; i < 20; ++i) {
    set.Edit();
    set.FieldByName("CODE").SetAsString("P3");
    set.Post();
    set.Next();
  }
  set.Insert();
  set.FieldByName("CODE").SetAsString("P3");
  set.FieldByName("LOC").SetAsString("L1");
  set.Post();
  // Deletes a record that the index holds under P3, so a leftover entry would make the next count
  // too high.
  ASSERT_TRUE(set.Locate("CODE", "P3"));
  set.Delete();
  EXPECT_EQ(count("CODE = 'P3'"), scan("P3", ""));
  // The same two conditions follow in both orders, since the result must not depend on which one
  // is looked up first.
  EXPECT_EQ(count("LOC = 'L1' AND CODE = 'P3'"), scan("P3", "L1"));
  EXPECT_EQ(count("CODE = 'P3' AND LOC = 'L1'"), scan("P3", "L1"));
  // No record has both codes, so the two scans can simply be added.
  EXPECT_EQ(count("CODE = 'P3' OR CODE = 'P4'"), scan("P3", "") + scan("P4", ""));
}

TEST(FilterIndex, KeepsLoadOrderAmongTheRecordsFound) {
  TClientDataSet set("cds");
  AddLayout(set);
  set.LoadFromPacket(MakePacket({{"X", "1", "", 0, 0, Variant()},
                                 {"Y", "2", "", 0, 0, Variant()},
                                 {"X", "3", "", 0, 0, Variant()},
                                 {"X", "4", "", 0, 0, Variant()}}));
  set.Last();
  // The new record is the latest one made but stands third among the X records. Listing matches by
  // age would put "new" after "4".
  set.Insert();  // before "4"
  set.FieldByName("CODE").SetAsString("X");
  set.FieldByName("NAME").SetAsString("new");
  set.Post();
  set.SetFilter("CODE = 'X'");
  set.SetFiltered(true);
  std::vector<std::string> names;
  for (set.First(); !set.Eof(); set.Next()) names.push_back(set.FieldByName("NAME").AsString());
  EXPECT_EQ(names, (std::vector<std::string>{"1", "3", "new", "4"}));
}

}  // namespace
}  // namespace rg::test
