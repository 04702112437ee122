#pragma once
// What the desktop remembers of each screen between runs, beside the launcher's
// settings: the widths a person gave the grid's columns and where the window was.
#include <QByteArray>
#include <QString>
#include <optional>

namespace rg::desktop {

std::optional<int> RememberedColumnWidth(const QString& screen, const QString& grid,
                                         const QString& field);
void RememberColumnWidth(const QString& screen, const QString& grid, const QString& field,
                         int width);

// QWidget::saveGeometry's bytes; empty when the screen was never closed here.
QByteArray RememberedGeometry(const QString& screen);
void RememberGeometry(const QString& screen, const QByteArray& geometry);

}  // namespace rg::desktop
