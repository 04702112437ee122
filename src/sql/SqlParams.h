#pragma once
// Named parameters of SQL text (":P_NAME"), as the host's queries and the application
// server write them. Values are always bound, never spliced into the text.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Variant.h"

namespace rg {

// SQL names ignore letter case, so parameters do too.
struct SqlNameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

// Parameter values by name, without the colon.
using SqlParams = std::map<std::string, Variant, SqlNameLess>;

// One parameter occurrence: where its ":NAME" sits in the text.
struct SqlParamRef {
  std::string name;
  size_t offset = 0;  // of the colon
  size_t length = 0;  // colon included
};

// Every ":NAME" outside quoted literals, "quoted identifiers", "--" and "/* */"
// comments; a "::" cast is no parameter. In order of appearance, repeats included.
std::vector<SqlParamRef> FindSqlParams(std::string_view sql);

// Distinct names, letter case ignored, in order of first appearance.
std::vector<std::string> SqlParamNames(std::string_view sql);

// The text with each name replaced by "$n", one number per distinct name, and the names
// in number order ($1 is names[0]).
struct PositionalSql {
  std::string text;
  std::vector<std::string> names;
};
PositionalSql ToPositionalSql(std::string_view sql);

// The value of `name`; raises EDatabaseError naming the parameter when it is absent.
const Variant& RequireParam(const SqlParams& params, std::string_view name);

// The first line of the text, trimmed: what an error message may quote of a statement.
std::string SqlFirstLine(std::string_view sql);

}  // namespace rg
