#include "tools/scenario/Expectations.h"

#include <gtest/gtest.h>

namespace rg::scenario {
namespace {

std::vector<Expectation> Entries(std::initializer_list<const char*> texts) {
  std::vector<Expectation> entries;
  for (const char* text : texts) entries.emplace_back(text);
  return entries;
}

const std::vector<std::string> kTranscript{
    "launch",
    "open PLA08000",
    "error \"Produto deve ser informado.\"",
    "column QTRETIRADA",
    "error \"Produto deve ser informado.\"",
    "closed PLA08000",
    "end",
};

TEST(Expectations, MatchInOrderEachAfterThePreviousMatch) {
  const struct {
    std::initializer_list<const char*> expect;
    std::optional<std::string> unmet;
  } cases[] = {
      {{}, std::nullopt},
      {{"open PLA08000", "column QTRETIRADA", "end"}, std::nullopt},
      {{"column QTRETIRADA", "open PLA08000"}, "open PLA08000"},
      // Two equal entries need two lines, three need three.
      {{"Produto deve", "Produto deve"}, std::nullopt},
      {{"Produto deve", "Produto deve", "Produto deve"}, "Produto deve"},
      // A line that matched one entry is used up.
      {{"column", "column"}, "column"},
      {{"re:^error \"Produto.*\\.\"$", "re:col(umn)? QT"}, std::nullopt},
      // A regular expression is searched in the line, not matched against all of it.
      {{"re:PLA0800[0-9]"}, std::nullopt},
      {{"re:^PLA08000"}, "re:^PLA08000"},
      // Without the prefix the text is taken literally.
      {{"PLA0800[0-9]"}, "PLA0800[0-9]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FirstUnmet(kTranscript, Entries(c.expect), {}), c.unmet)
        << (c.unmet ? *c.unmet : "all met");
}

TEST(Expectations, AbsentEntriesMatchNoLineAnywhere) {
  EXPECT_EQ(FirstUnmet(kTranscript, {}, Entries({"exception", "re:^info "})), std::nullopt);
  const std::optional<std::string> unmet =
      FirstUnmet(kTranscript, Entries({"end"}), Entries({"exception", "closed"}));
  ASSERT_TRUE(unmet.has_value());
  EXPECT_EQ(*unmet, "absent closed <- closed PLA08000");
}

TEST(Expectations, BadRegularExpressionIsRefusedWhenRead) {
  EXPECT_THROW(Expectation("re:[unclosed"), std::regex_error);
  EXPECT_NO_THROW(Expectation("[unclosed"));
}

}  // namespace
}  // namespace rg::scenario
