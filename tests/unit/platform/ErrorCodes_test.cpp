#include "platform/ErrorCodes.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "platform/Errors.h"

namespace rg {
namespace {

size_t Placeholders(std::string_view text) {
  size_t count = 0;
  for (size_t at = text.find("%s"); at != std::string_view::npos; at = text.find("%s", at + 2))
    ++count;
  return count;
}

// A text that asks for an argument its throw sites do not give, or a %d the formatter
// refuses, would raise while raising: every text must format with its own arguments.
TEST(ErrorCodesTest, EveryTextFormatsWithItsArgumentsAndHasOneName) {
  std::set<std::string_view> names;
  for (ErrorCode code : AllErrorCodes()) {
    const std::string_view text = TextOf(code);
    ASSERT_FALSE(text.empty()) << code;
    const std::vector<std::string> args(Placeholders(text), "X");
    CodedText filled;
    ASSERT_NO_THROW(filled = ErrorText(code, args)) << code << ": " << text;
    EXPECT_EQ(filled.code, code);
    EXPECT_EQ(filled.text.find('%'), std::string::npos) << code << ": " << filled.text;
    EXPECT_TRUE(names.insert(NameOf(code)).second) << "two codes named " << code;
  }
}

TEST(ErrorCodesTest, AnErrorCarriesItsCodeWithTheTableText) {
  const EConvertError typed(ErrorText(ErrorCode::NotANumber, {"abc"}), "for support");
  EXPECT_EQ(typed.Code(), ErrorCode::NotANumber);
  EXPECT_EQ(typed.Message(), "\"abc\" não é um número válido.");
  EXPECT_EQ(typed.Detail(), "for support");

  const EDatabaseError plain(ErrorCode::InternalError, "Field 'X' not found");
  EXPECT_EQ(plain.Code(), ErrorCode::InternalError);
  EXPECT_EQ(plain.Message(), TextOf(ErrorCode::InternalError));

  // A screen's own sentence is no table text; passed on, an error keeps its code.
  EXPECT_EQ(Exception("Informe o produto.").Code(), ErrorCode::None);
  const EServerError passedOn(typed.CodedMessage(), "wrapped");
  EXPECT_EQ(passedOn.Code(), ErrorCode::NotANumber);
  EXPECT_EQ(passedOn.Message(), typed.Message());

  std::ostringstream printed;
  printed << ErrorCode::DataNotLoaded;
  EXPECT_EQ(printed.str(), "DataNotLoaded");
}

}  // namespace
}  // namespace rg
