#pragma once
// Where the elements of one array of a JSON text lie, found from the text's structure
// alone: strings are passed over and brackets counted, nothing is converted or checked.
// It reads several times faster than the parser, so that a large text can be cut into
// parts for parsers of their own. What it finds is right for valid JSON only; on other
// text it may find anything, and only a parser of each part can tell.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rg {

// The elements of the array that is the value of the member `key` of the text's
// top-level object, each without the whitespace around it; an empty array has none.
// The first member whose key is `key` written without escapes is the one taken, and
// the text after its array is not read. Nothing when the text is not an object, no
// such member is found, its value is not an array, or the text ends inside the array.
// `key` must hold no quote, backslash or control character.
std::optional<std::vector<std::string_view>> ElementsOfMemberArray(std::string_view text,
                                                                   std::string_view key);

// The same for the array at a path of member keys: {"packet", "rows"} finds the
// elements of `rows` in the object that is the value of `packet` in the top-level
// object. Every key but the last must lead to an object, the last to an array.
std::optional<std::vector<std::string_view>> ElementsOfArrayAt(
    std::string_view text, std::initializer_list<std::string_view> keys);

// `text` with each span of it, in order and apart, replaced by `replacement`.
std::string WithSpansReplaced(std::string_view text, const std::vector<std::string_view>& spans,
                              std::string_view replacement);

}  // namespace rg
