#pragma once
// Tokens of a record filter, each with the 1-based column where it starts.
#include <string>
#include <string_view>

namespace rg {

enum class TokenKind { End, Name, String, Number, Operator, LParen, RParen };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;  // names as written, texts without quotes, operators as written
  int column = 1;
  bool bracketed = false;  // a [name] is always a field, never a keyword

  bool IsKeyword(std::string_view word) const;
};

// "Filter error at column N: what, in \"text\"": every refusal names both.
[[noreturn]] void RaiseFilterError(std::string_view text, int column, const std::string& what);

class FilterLexer {
 public:
  explicit FilterLexer(std::string_view text) : text_(text) {}
  Token Next();  // raises EFilterError for a character or text it cannot read

 private:
  Token Make(TokenKind kind, size_t start, std::string text);
  Token ReadString(size_t start);
  Token ReadNumber(size_t start);
  Token ReadName(size_t start);
  Token ReadBracketed(size_t start);
  Token ReadOperator(size_t start);
  [[noreturn]] void Fail(size_t index, const std::string& what) const;

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace rg
