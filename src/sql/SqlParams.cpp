/*
 * Finds ":NAME" parameters with one left-to-right scan, FindSqlParams, that jumps over quoted
 * text, comments and casts. SqlParamNames and ToPositionalSql both build on its result, so all
 * three agree on what counts as a parameter. Names compare without regard to letter case, through
 * SqlNameLess in the value map and SameText in the lists. A quote or comment left open runs to the
 * end of the text instead of raising an error.
 */
#include "sql/SqlParams.h"

#include <algorithm>

#include "platform/Errors.h"
#include "platform/Text.h"

namespace rg {
namespace {

bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9');
}

// Past a literal or identifier opened at `i` by `quote`; a doubled quote stays inside.
size_t SkipQuoted(std::string_view sql, size_t i, char quote) {
  for (++i; i < sql.size(); ++i) {
    if (sql[i] != quote) continue;
    // In 'it''s' the scan meets the first quote of the pair here; stepping over both keeps the
    // literal from ending early.
    if (i + 1 < sql.size() && sql[i + 1] == quote) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return sql.size();
}

size_t SkipLineComment(std::string_view sql, size_t i) {
  size_t end = sql.find('\n', i);
  return end == std::string_view::npos ? sql.size() : end + 1;
}

size_t SkipBlockComment(std::string_view sql, size_t i) {
  size_t end = sql.find("*/", i + 2);
  return end == std::string_view::npos ? sql.size() : end + 2;
}

bool StartsWith(std::string_view sql, size_t i, std::string_view what) {
  // substr throws when `i` lies past the end; the scan calls this only with `i` inside the text.
  return sql.substr(i, what.size()) == what;
}

}  // namespace

bool SqlNameLess::operator()(std::string_view a, std::string_view b) const {
  // Folds ASCII letters only, so the map's order never depends on the locale.
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return upper(x) < upper(y); });
}

std::vector<SqlParamRef> FindSqlParams(std::string_view sql) {
  std::vector<SqlParamRef> refs;
  size_t i = 0;
  while (i < sql.size()) {
    char c = sql[i];
    if (c == '\'' || c == '"') {
      i = SkipQuoted(sql, i, c);
    } else if (StartsWith(sql, i, "--")) {
      i = SkipLineComment(sql, i);
    } else if (StartsWith(sql, i, "/*")) {
      i = SkipBlockComment(sql, i);
    } else if (StartsWith(sql, i, "::")) {
      i += 2;  // a cast: the type name after it is no parameter
    } else if (c == ':' && i + 1 < sql.size() && IsNameStart(sql[i + 1])) {
      // In "a = :P_X1)" the colon is at 4 and `end` stops at 9: name P_X1, offset 4, length 5.
      size_t end = i + 1;
      while (end < sql.size() && IsNameChar(sql[end])) ++end;
      refs.push_back({std::string(sql.substr(i + 1, end - i - 1)), i, end - i});
      i = end;
    } else {
      ++i;
    }
  }
  return refs;
}

std::vector<std::string> SqlParamNames(std::string_view sql) {
  std::vector<std::string> names;
  for (SqlParamRef& ref : FindSqlParams(sql)) {
    bool seen = false;
    for (const std::string& name : names) seen = seen || SameText(name, ref.name);
    if (!seen) names.push_back(std::move(ref.name));
  }
  return names;
}

PositionalSql ToPositionalSql(std::string_view sql) {
  PositionalSql out;
  size_t copied = 0;
  for (const SqlParamRef& ref : FindSqlParams(sql)) {
    // ":A + :b + :a" becomes "$1 + $2 + $1" with names A, b: a repeat finds its earlier entry and
    // reuses that number.
    size_t number = 0;
    while (number < out.names.size() && !SameText(out.names[number], ref.name)) ++number;
    if (number == out.names.size()) out.names.push_back(ref.name);
    out.text.append(sql.substr(copied, ref.offset - copied));
    out.text += "$" + std::to_string(number + 1);
    copied = ref.offset + ref.length;
  }
  out.text.append(sql.substr(copied));
  return out;
}

const Variant& RequireParam(const SqlParams& params, std::string_view name) {
  auto it = params.find(name);
  if (it == params.end())
    throw EDatabaseError(ErrorText(ErrorCode::ParameterHasNoValue, {std::string(name)}));
  return it->second;
}

std::string SqlFirstLine(std::string_view sql) {
  std::string text = Trim(sql);
  // Without a line break find gives npos, and substr then keeps the whole text.
  return Trim(std::string_view(text).substr(0, text.find('\n')));
}

}  // namespace rg
