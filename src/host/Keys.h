#pragma once
// Keys as the platform numbers them: virtual key codes for KeyDown, characters for
// KeyPress, and menu shortcuts packed into one integer (modifier flags plus the key), so
// the screens compare the same numbers the original desktop used (Ctrl+A is 16449).
#include <optional>
#include <string>
#include <string_view>

namespace rg {

constexpr int VK_BACK = 8;
constexpr int VK_TAB = 9;
constexpr int VK_RETURN = 13;
constexpr int VK_ESCAPE = 27;
constexpr int VK_SPACE = 32;
constexpr int VK_PRIOR = 33;
constexpr int VK_NEXT = 34;
constexpr int VK_END = 35;
constexpr int VK_HOME = 36;
constexpr int VK_LEFT = 37;
constexpr int VK_UP = 38;
constexpr int VK_RIGHT = 39;
constexpr int VK_DOWN = 40;
constexpr int VK_INSERT = 45;
constexpr int VK_DELETE = 46;
constexpr int VK_F1 = 112;
constexpr int VK_F2 = 113;
constexpr int VK_F5 = 116;
constexpr int VK_F12 = 123;

struct ShiftState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;

  bool None() const { return !shift && !ctrl && !alt; }
  bool operator==(const ShiftState&) const = default;
};

// Shortcut flags of the platform; the low byte is the virtual key.
constexpr int scShift = 0x2000;
constexpr int scCtrl = 0x4000;
constexpr int scAlt = 0x8000;

int ShortCut(int key, ShiftState shift);

// "Ctrl+A", "Shift+Ctrl+Del", "F5", "Ins": modifiers in any order, names without regard
// to letter case. Nothing for a text that names no key.
std::optional<int> TextToShortCut(std::string_view text);
// The form menus show: "Ctrl+A", "Shift+F5"; "" for 0.
std::string ShortCutToText(int shortCut);

// A key by the name scenario steps and the desktop use ("Delete", "Enter", "F2", "A").
std::optional<int> KeyFromName(std::string_view name);

// The character the platform sends after KeyDown for keys that have one (Enter #13,
// Escape #27, Tab #9, Backspace #8, Space); 0 for keys that send none.
char32_t KeyCharacter(int key);

}  // namespace rg
