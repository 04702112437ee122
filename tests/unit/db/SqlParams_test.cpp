/*
 * Checks how named parameters are found in SQL text and rewritten to the numbered form $1, $2 that
 * PostgreSQL takes. A table of texts runs through both SqlParamNames and ToPositionalSql, which
 * must agree on the names and their order. Names inside literals, quoted identifiers and comments
 * must stay untouched, as must the :: of a cast. Separate tests cover the lookup of values and the
 * line that error messages quote.
 */
#include "sql/SqlParams.h"

#include <gtest/gtest.h>

#include "platform/Errors.h"

namespace rg {
namespace {

// The names stand in the order of their numbers: names[0] is the parameter written as $1 in
// `positional`, names[1] is $2.
struct ParamCase {
  const char* sql;
  std::vector<std::string> names;
  const char* positional;
};

const ParamCase kCases[] = {
    {"SELECT * FROM T WHERE A = :P_A", {"P_A"}, "SELECT * FROM T WHERE A = $1"},
    // One number per name, letter case ignored, in order of first appearance.
    {"WHERE (:P_T = 'T') OR (C = :P_C) OR (:p_t = 'X')",
     {"P_T", "P_C"},
     "WHERE ($1 = 'T') OR (C = $2) OR ($1 = 'X')"},
    {"WHERE A = 'x :P_NO' AND B = :P_B", {"P_B"}, "WHERE A = 'x :P_NO' AND B = $1"},
    // A doubled quote stays inside the literal, so the name after it is still quoted.
    {"WHERE A = 'it''s :P_NO' AND B=:P_B", {"P_B"}, "WHERE A = 'it''s :P_NO' AND B=$1"},
    {"SELECT \"odd :P_NO\"\"x\" FROM T WHERE A=:P_A",
     {"P_A"},
     "SELECT \"odd :P_NO\"\"x\" FROM T WHERE A=$1"},
    {"SELECT A -- :P_NO\nFROM T WHERE B = :P_B", {"P_B"}, "SELECT A -- :P_NO\nFROM T WHERE B = $1"},
    {"SELECT /* :P_NO */ A FROM T WHERE B = :P_B",
     {"P_B"},
     "SELECT /* :P_NO */ A FROM T WHERE B = $1"},
    {"SELECT A::text, :P_A::integer FROM T", {"P_A"}, "SELECT A::text, $1::integer FROM T"},
    {"SELECT '10:30' AS T, :P_1X_2 FROM T", {"P_1X_2"}, "SELECT '10:30' AS T, $1 FROM T"},
    // A colon before a digit or a blank names nothing.
    {"SELECT A[1:2], B : C FROM T", {}, "SELECT A[1:2], B : C FROM T"},
    {"WHERE A = 'unterminated :P_NO", {}, "WHERE A = 'unterminated :P_NO"},
    {"WHERE A = :P_END", {"P_END"}, "WHERE A = $1"},
};

// Names the case by its text in test listings.
void PrintTo(const ParamCase& c, std::ostream* os) {
  // Line breaks become blanks so that each case stays on one line of the listing.
  for (const char* p = c.sql; *p; ++p) *os << (*p == '\n' ? ' ' : *p);
}

class SqlParamsTest : public testing::TestWithParam<ParamCase> {};

TEST_P(SqlParamsTest, FindsNamesAndTranslatesToPositional) {
  const ParamCase& c = GetParam();
  EXPECT_EQ(SqlParamNames(c.sql), c.names) << c.sql;
  PositionalSql positional = ToPositionalSql(c.sql);
  EXPECT_EQ(positional.text, c.positional) << c.sql;
  EXPECT_EQ(positional.names, c.names) << c.sql;
}

INSTANTIATE_TEST_SUITE_P(Texts, SqlParamsTest, testing::ValuesIn(kCases));

TEST(SqlParams, ValuesAreFoundWithoutRegardToCase) {
  // The key is in mixed case on purpose: a lookup that compared letter by letter would miss it.
  SqlParams params{{"P_CdProduto", "10"}};
  EXPECT_EQ(RequireParam(params, "P_CDPRODUTO"), Variant("10"));
  try {
    RequireParam(params, "P_TCDPRODUTO");
    FAIL() << "a missing parameter must raise";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Code(), ErrorCode::ParameterHasNoValue);
    EXPECT_NE(std::string(e.what()).find("P_TCDPRODUTO"), std::string::npos) << e.what();
  }
}

TEST(SqlParams, FirstLineIsWhatErrorsQuote) {
  // Blank lines at the start are passed over and blanks at both ends are cut, so the quote begins
  // with the statement itself. An empty text gives an empty quote.
  EXPECT_EQ(SqlFirstLine("\n  SELECT A,  \n  FROM T"), "SELECT A,");
  EXPECT_EQ(SqlFirstLine(""), "");
}

}  // namespace
}  // namespace rg
