/*
 * Compares, converts, trims and splits texts, and measures the UTF-8 character at a text's start.
 * Case and blanks are judged by fixed ASCII ranges and not by the locale, so bytes from 0x80 up
 * pass unchanged. No state is kept between calls; SplitList relies on Trim to strip its parts
 * before it tests them for emptiness.
 */
#include "platform/Text.h"

namespace rg {
namespace {
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

std::string Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string_view TrimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // A character other than a blank was found above, so this search succeeds too. The result points
  // into the caller's text and is valid only as long as that is.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> SplitList(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  // For "A;B" start goes 0, 2, 4, and 4 is past the size of 3, which ends the loop.
  while (start <= text.size()) {
    size_t stop = text.find(separator, start);
    if (stop == std::string_view::npos) stop = text.size();
    std::string part = Trim(text.substr(start, stop - start));
    if (!part.empty()) parts.push_back(std::move(part));
    start = stop + 1;
  }
  return parts;
}

size_t Utf8CharLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const unsigned c = byte(i);
    // Only the second byte has the narrowed range: E0 9F 80 gives 0 because 9F is below A0, while
    // E0 A0 80 gives 3.
    if (c < (i == 1 ? low : 0x80u) || c > (i == 1 ? high : 0xBFu)) return 0;
  }
  return length;
}

}  // namespace rg
