#pragma once
// Qt's own texts (standard buttons, the calendar, context menus) in the language of the
// back office's staff, Brazilian Portuguese, from Qt's translation files.
class QCoreApplication;

namespace rg::desktop {

// Installs Qt's pt_BR translations into `app`; answers false when they are not on this
// machine (the texts stay in English, nothing else changes).
bool InstallTranslations(QCoreApplication& app);

}  // namespace rg::desktop
