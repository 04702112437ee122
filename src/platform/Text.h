#pragma once
// Small text helpers shared by the platform and the host.
#include <string>
#include <string_view>
#include <vector>

namespace rg {

// ASCII letter case is ignored; other bytes compare as they are.
bool SameText(std::string_view a, std::string_view b);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
std::string Trim(std::string_view text);
// Blanks and tabs dropped from both ends, without a copy (header values, tokens).
std::string_view TrimSpaces(std::string_view text);
// "A;B;C" into its parts, each trimmed; empty parts dropped.
std::vector<std::string> SplitList(std::string_view text, char separator = ';');
// The length of the well-formed UTF-8 character (RFC 3629: no overlong form, surrogate or
// code point above U+10FFFF) that `text` starts with, 0 when it starts with none.
size_t Utf8CharLength(std::string_view text);

}  // namespace rg
