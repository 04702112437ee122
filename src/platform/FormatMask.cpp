// Edit-mask text as the edit box shows a stored value.
#include "platform/Format.h"

namespace rg {
namespace {

struct EditMask {
  std::string_view mask;
  bool saveLiterals = true;
  char blank = '_';
};

// The first two ';' not escaped by '\' end the mask and the save-literals field; what
// is left is the blank character, so even ';' can be the blank.
EditMask SplitMask(std::string_view text) {
  EditMask m{text};
  size_t separators[2];
  size_t found = 0;
  for (size_t i = 0; i < text.size() && found < 2; ++i) {
    if (text[i] == '\\')
      ++i;
    else if (text[i] == ';')
      separators[found++] = i;
  }
  if (found == 0) return m;
  m.mask = text.substr(0, separators[0]);
  const size_t saveAt = separators[0] + 1;
  m.saveLiterals = !(saveAt < text.size() && text[saveAt] == '0');
  if (found == 2 && separators[1] + 1 < text.size()) m.blank = text[separators[1] + 1];
  return m;
}

bool IsPlaceholder(char c) {
  return std::string_view("90#aAlLcC").find(c) != std::string_view::npos;
}

enum class LetterCase { Keep, Upper, Lower };

char ApplyCase(char c, LetterCase letterCase) {
  if (letterCase == LetterCase::Upper && c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (letterCase == LetterCase::Lower && c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  return c;
}

}  // namespace

std::string FormatMaskText(std::string_view maskText, std::string_view value) {
  const EditMask m = SplitMask(maskText);
  std::string out;
  LetterCase letterCase = LetterCase::Keep;
  size_t next = 0;
  auto literal = [&](char c) {
    out += c;
    if (m.saveLiterals) ++next;  // the value holds the literal in this place
  };
  for (size_t i = 0; i < m.mask.size(); ++i) {
    const char c = m.mask[i];
    const bool pairNext = i + 1 < m.mask.size();
    if (c == '<' && pairNext && m.mask[i + 1] == '>') {
      letterCase = LetterCase::Keep;
      ++i;
    } else if (c == '!') {
      // Only changes how the edit box trims blanks; nothing to show.
    } else if (c == '>') {
      letterCase = LetterCase::Upper;
    } else if (c == '<') {
      letterCase = LetterCase::Lower;
    } else if (c == '\\' && pairNext) {
      literal(m.mask[++i]);
    } else if (IsPlaceholder(c)) {
      out += next < value.size() ? ApplyCase(value[next], letterCase) : m.blank;
      ++next;
    } else {
      literal(c);
    }
  }
  return out;
}

}  // namespace rg
