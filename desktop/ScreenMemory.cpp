/*
 * Keeps column widths and window geometry in QSettings, grouped by screen name. Each call opens
 * its own store, so the functions share nothing but the key layout, which must be the same for
 * reading and writing.
 */
#include "desktop/ScreenMemory.h"

#include <QSettings>

#include "desktop/Settings.h"

namespace rg::desktop {
namespace {

// Screen "A", grid "B" and field "C" give "screens/A/B/C". The three names are filled in by one
// arg call, so a "%1" inside a name is not replaced again.
QString ColumnKey(const QString& screen, const QString& grid, const QString& field) {
  return QStringLiteral("screens/%1/%2/%3").arg(screen, grid, field);
}

}  // namespace

std::optional<int> RememberedColumnWidth(const QString& screen, const QString& grid,
                                         const QString& field) {
  const QSettings store(kOrganisation, kApplication);
  bool ok = false;
  const int width = store.value(ColumnKey(screen, grid, field)).toInt(&ok);
  // A missing key fails the conversion, and a width of 0 or less would hide the column; both count
  // as nothing remembered.
  if (!ok || width <= 0) return std::nullopt;
  return width;
}

void RememberColumnWidth(const QString& screen, const QString& grid, const QString& field,
                         int width) {
  QSettings store(kOrganisation, kApplication);
  store.setValue(ColumnKey(screen, grid, field), width);
}

QByteArray RememberedGeometry(const QString& screen) {
  const QSettings store(kOrganisation, kApplication);
  return store.value(QStringLiteral("screens/%1/geometry").arg(screen)).toByteArray();
}

void RememberGeometry(const QString& screen, const QByteArray& geometry) {
  QSettings store(kOrganisation, kApplication);
  store.setValue(QStringLiteral("screens/%1/geometry").arg(screen), geometry);
}

}  // namespace rg::desktop
