/*
 * Translates keys between Qt's numbering and the platform's virtual keys. Letters and digits pass
 * unchanged, F1 to F12 move by a fixed offset, and the rest are looked up in one table, which
 * VirtualKey searches by Qt key and ShortCutSequence, through QtKeyOf, by virtual key. A key
 * outside these groups has no translation.
 */
#include "desktop/KeyMap.h"

#include <array>

namespace rg::desktop {
namespace {

struct KeyPair {
  int qt;
  int virtualKey;
};

// Order matters where two Qt keys share a virtual key: the search by virtual key takes the first,
// so VK_TAB becomes Key_Tab, not Key_Backtab, and VK_RETURN becomes Key_Return, not Key_Enter.
constexpr std::array kKeys{
    KeyPair{Qt::Key_Backspace, VK_BACK}, KeyPair{Qt::Key_Tab, VK_TAB},
    KeyPair{Qt::Key_Backtab, VK_TAB},    KeyPair{Qt::Key_Return, VK_RETURN},
    KeyPair{Qt::Key_Enter, VK_RETURN},   KeyPair{Qt::Key_Escape, VK_ESCAPE},
    KeyPair{Qt::Key_Space, VK_SPACE},    KeyPair{Qt::Key_PageUp, VK_PRIOR},
    KeyPair{Qt::Key_PageDown, VK_NEXT},  KeyPair{Qt::Key_End, VK_END},
    KeyPair{Qt::Key_Home, VK_HOME},      KeyPair{Qt::Key_Left, VK_LEFT},
    KeyPair{Qt::Key_Up, VK_UP},          KeyPair{Qt::Key_Right, VK_RIGHT},
    KeyPair{Qt::Key_Down, VK_DOWN},      KeyPair{Qt::Key_Insert, VK_INSERT},
    KeyPair{Qt::Key_Delete, VK_DELETE},
};

// Letters and digits share their codes in both numberings, and so do the function keys
// among themselves.
bool SameCode(int qtKey) {
  return (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9);
}

std::optional<int> QtKeyOf(int virtualKey) {
  if (SameCode(virtualKey)) return virtualKey;
  // F5 is four past F1 in both numberings, so VK_F1 + 4 becomes Key_F1 + 4.
  if (virtualKey >= VK_F1 && virtualKey <= VK_F12) return Qt::Key_F1 + (virtualKey - VK_F1);
  for (const KeyPair& pair : kKeys) {
    if (pair.virtualKey == virtualKey) return pair.qt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> VirtualKey(int qtKey) {
  if (SameCode(qtKey)) return qtKey;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return VK_F1 + (qtKey - Qt::Key_F1);
  for (const KeyPair& pair : kKeys) {
    if (pair.qt == qtKey) return pair.virtualKey;
  }
  return std::nullopt;
}

ShiftState ShiftOf(Qt::KeyboardModifiers modifiers) {
  ShiftState shift;
  shift.shift = modifiers.testFlag(Qt::ShiftModifier);
  shift.ctrl = modifiers.testFlag(Qt::ControlModifier);
  shift.alt = modifiers.testFlag(Qt::AltModifier);
  return shift;
}

QKeySequence ShortCutSequence(int shortCut) {
  // The low byte is the virtual key; the modifier flags are tested on the whole number.
  const std::optional<int> key = QtKeyOf(shortCut & 0xFF);
  if (shortCut == 0 || !key) return {};
  Qt::KeyboardModifiers modifiers;
  if (shortCut & scShift) modifiers |= Qt::ShiftModifier;
  if (shortCut & scCtrl) modifiers |= Qt::ControlModifier;
  if (shortCut & scAlt) modifiers |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(modifiers, Qt::Key(*key)));
}

}  // namespace rg::desktop
