#pragma once
// Qt's keys in the platform's numbering, so the screens see the virtual keys and
// shortcut numbers they compare against, whatever toolkit delivers them.
#include <QKeySequence>
#include <Qt>
#include <optional>

#include "host/Keys.h"

namespace rg::desktop {

// The platform's virtual key for a Qt key; nothing for keys the screens never see.
// Shift+Tab arrives from Qt as a key of its own and comes back as Tab.
std::optional<int> VirtualKey(int qtKey);
ShiftState ShiftOf(Qt::KeyboardModifiers modifiers);
// A menu shortcut (modifier flags plus the virtual key) as Qt binds it; empty for 0 or
// a key Qt has no name for.
QKeySequence ShortCutSequence(int shortCut);

}  // namespace rg::desktop
