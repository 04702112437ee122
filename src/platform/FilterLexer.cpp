/*
 * Turns the text of a record filter into tokens, one for each call of Next(), and keeps returning
 * an End token once the text is used up. Next() skips blanks, looks at one or two characters and
 * hands over to a Read method, which moves pos_ past what it took. Nothing but pos_ changes, so a
 * copy of the lexer can look ahead without disturbing the original. text_ is a view, so the filter
 * text must outlive the lexer.
 */
#include "platform/FilterLexer.h"

#include <cctype>

#include "platform/Errors.h"
#include "platform/Text.h"

namespace rg {

namespace {

// The cast matters here and in the helpers below: where char is signed, a byte above 127 is
// negative, which std::isdigit and its relatives do not accept.
bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
bool IsNameStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsNamePart(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

}  // namespace

void RaiseFilterError(std::string_view text, int column, const std::string& what) {
  throw EFilterError(ErrorText(ErrorCode::FilterSyntax,
                               {std::to_string(column), std::string(what), std::string(text)}));
}

bool Token::IsKeyword(std::string_view word) const {
  return kind == TokenKind::Name && !bracketed && SameText(text, word);
}

// `index` counts from 0 and the column from 1.
void FilterLexer::Fail(size_t index, const std::string& what) const {
  RaiseFilterError(text_, static_cast<int>(index) + 1, what);
}

Token FilterLexer::Make(TokenKind kind, size_t start, std::string text) {
  Token t;
  t.kind = kind;
  t.text = std::move(text);
  t.column = static_cast<int>(start) + 1;
  return t;
}

Token FilterLexer::Next() {
  while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  const size_t start = pos_;
  if (pos_ >= text_.size()) return Make(TokenKind::End, start, {});
  const char c = text_[pos_];
  const char after = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
  if (c == '(') return ++pos_, Make(TokenKind::LParen, start, "(");
  if (c == ')') return ++pos_, Make(TokenKind::RParen, start, ")");
  if (c == '\'') return ReadString(start);
  if (c == '[') return ReadBracketed(start);
  // A minus is always an operator: "QTY -1" subtracts, and the parser folds "-1".
  if (IsDigit(c) || (c == '.' && IsDigit(after))) return ReadNumber(start);
  if (IsNameStart(c)) return ReadName(start);
  if (std::string_view("=<>+-*/").find(c) != std::string_view::npos) return ReadOperator(start);
  Fail(start, std::string("unexpected character '") + c + "'");
}

Token FilterLexer::ReadString(size_t start) {
  std::string value;
  // A doubled quote stands for one: 'it''s' gives it's, while the empty text '' ends at its second
  // quote.
  for (++pos_; pos_ < text_.size(); ++pos_) {
    if (text_[pos_] != '\'') {
      value += text_[pos_];
      continue;
    }
    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
      value += '\'';
      ++pos_;
      continue;
    }
    ++pos_;
    return Make(TokenKind::String, start, std::move(value));
  }
  Fail(start, "unterminated text literal: expected a closing quote");
}

Token FilterLexer::ReadNumber(size_t start) {
  while (pos_ < text_.size() && (IsDigit(text_[pos_]) || text_[pos_] == '.')) ++pos_;
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    size_t p = pos_ + 1;
    if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) ++p;
    // The exponent is taken only when a digit follows: "1e5" is read whole, while "1e" stops
    // before the 'e' and is refused below.
    if (p < text_.size() && IsDigit(text_[p])) {
      pos_ = p;
      while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
    }
  }
  if (pos_ < text_.size() && IsNamePart(text_[pos_]))
    Fail(pos_, std::string("unexpected character '") + text_[pos_] + "' in a number");
  // "1.2.3" passes here as one token; the parser refuses it when it converts the text.
  return Make(TokenKind::Number, start, std::string(text_.substr(start, pos_ - start)));
}

Token FilterLexer::ReadName(size_t start) {
  while (pos_ < text_.size() && IsNamePart(text_[pos_])) ++pos_;
  return Make(TokenKind::Name, start, std::string(text_.substr(start, pos_ - start)));
}

Token FilterLexer::ReadBracketed(size_t start) {
  const size_t close = text_.find(']', start + 1);
  if (close == std::string_view::npos) Fail(start, "expected ']' after the field name");
  pos_ = close + 1;
  // Blanks inside the brackets are dropped, so "[ QTY ]" names QTY; the column stays that of the
  // '['.
  Token t = Make(TokenKind::Name, start, Trim(text_.substr(start + 1, close - start - 1)));
  t.bracketed = true;
  return t;
}

Token FilterLexer::ReadOperator(size_t start) {
  std::string op(1, text_[pos_++]);
  if (pos_ < text_.size()) {
    const char next = text_[pos_];
    if ((op == "<" && (next == '>' || next == '=')) || (op == ">" && next == '=')) {
      op += next;
      ++pos_;
    }
  }
  return Make(TokenKind::Operator, start, std::move(op));
}

}  // namespace rg
