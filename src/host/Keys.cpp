/*
 * Translates between key names, virtual key codes and packed shortcuts. TextToShortCut strips the
 * modifiers, has KeyFromName resolve what remains and packs both with ShortCut; ShortCutToText
 * goes the other way through KeyName. Both directions share one table of named keys, while
 * letters, digits and function keys are computed from their codes.
 */
#include "host/Keys.h"

#include <array>

#include "platform/Text.h"

namespace rg {
namespace {

struct NamedKey {
  std::string_view name;
  int key;
};

// The first name of a key is the one ShortCutToText prints.
constexpr std::array kNamedKeys{
    NamedKey{"BkSp", VK_BACK},     NamedKey{"Backspace", VK_BACK}, NamedKey{"Tab", VK_TAB},
    NamedKey{"Enter", VK_RETURN},  NamedKey{"Return", VK_RETURN},  NamedKey{"Esc", VK_ESCAPE},
    NamedKey{"Escape", VK_ESCAPE}, NamedKey{"Space", VK_SPACE},    NamedKey{"PgUp", VK_PRIOR},
    NamedKey{"PgDn", VK_NEXT},     NamedKey{"End", VK_END},        NamedKey{"Home", VK_HOME},
    NamedKey{"Left", VK_LEFT},     NamedKey{"Up", VK_UP},          NamedKey{"Right", VK_RIGHT},
    NamedKey{"Down", VK_DOWN},     NamedKey{"Ins", VK_INSERT},     NamedKey{"Insert", VK_INSERT},
    NamedKey{"Del", VK_DELETE},    NamedKey{"Delete", VK_DELETE},
};

// Takes F1 to F12 in either letter case: "F5" gives 112 + 5 - 1 = 116. "F0", "F13" and a lone "F"
// give nothing.
std::optional<int> FunctionKey(std::string_view name) {
  if (name.size() < 2 || (name[0] != 'F' && name[0] != 'f')) return std::nullopt;
  int number = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > 12) return std::nullopt;
  return VK_F1 + number - 1;
}

// Letters and digits have their own character as key code, so 65 gives "A". A key without a name
// gives "", which ShortCutToText relies on.
std::string KeyName(int key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, char(key));
  if (key >= VK_F1 && key <= VK_F12) return "F" + std::to_string(key - VK_F1 + 1);
  for (const NamedKey& named : kNamedKeys) {
    if (named.key == key) return std::string(named.name);
  }
  return {};
}

}  // namespace

int ShortCut(int key, ShiftState shift) {
  // The flags lie above the low byte, so they never disturb the key: Shift+F5 is 0x2000 | 116 =
  // 8308.
  return key | (shift.shift ? scShift : 0) | (shift.ctrl ? scCtrl : 0) | (shift.alt ? scAlt : 0);
}

std::optional<int> KeyFromName(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    // Key codes use the capital letter, so "a" and "A" both give 65.
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    return std::nullopt;
  }
  if (auto key = FunctionKey(name)) return key;
  for (const NamedKey& named : kNamedKeys) {
    if (SameText(named.name, name)) return named.key;
  }
  return std::nullopt;
}

// Each pass takes one modifier off the front, so "Shift+Ctrl+Del" leaves "Del" for the key lookup.
// Repeating a modifier changes nothing, and an unknown one rejects the whole text.
std::optional<int> TextToShortCut(std::string_view text) {
  ShiftState shift;
  while (true) {
    const size_t plus = text.find('+', 1);  // "Ctrl++" is not a key we offer
    if (plus == std::string_view::npos) break;
    const std::string_view modifier = text.substr(0, plus);
    if (SameText(modifier, "Ctrl")) {
      shift.ctrl = true;
    } else if (SameText(modifier, "Shift")) {
      shift.shift = true;
    } else if (SameText(modifier, "Alt")) {
      shift.alt = true;
    } else {
      return std::nullopt;
    }
    text.remove_prefix(plus + 1);
  }
  const std::optional<int> key = KeyFromName(text);
  if (!key) return std::nullopt;
  return ShortCut(*key, shift);
}

std::string ShortCutToText(int shortCut) {
  const std::string key = KeyName(shortCut & 0xFF);
  if (key.empty()) return {};
  std::string text;
  // Modifiers come out in this fixed order, whatever order the text was typed in: "Ctrl+Shift+A"
  // returns as "Shift+Ctrl+A".
  if (shortCut & scShift) text += "Shift+";
  if (shortCut & scCtrl) text += "Ctrl+";
  if (shortCut & scAlt) text += "Alt+";
  return text + key;
}

char32_t KeyCharacter(int key) {
  switch (key) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE:
      return char32_t(key);
    default:
      return 0;
  }
}

}  // namespace rg
