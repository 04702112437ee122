/*
 * Drives the Launcher through its widgets and reads the outcome from CurrentSettings(), the
 * widgets' texts and the stored settings. A test that needs saved values writes them to QSettings
 * before it builds the launcher, which takes them up when constructed. The store is shared by the
 * whole process and outlives it, so the fixture empties it around each test. The last test makes
 * launches fail and reads the message box they open.
 */
#include "desktop/Launcher.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <optional>
#include <string>

#include "desktop/NumberBox.h"
#include "host/Session.h"

namespace rg::desktop {
namespace {

LauncherOptions ServerMode() {
  LauncherOptions options;
  options.server = std::make_pair(std::string("127.0.0.1"), 8211);
  return options;
}

class LauncherTest : public ::testing::Test {
 protected:
  // Cleared beforehand as well, since a run that was cut short may have left values behind.
  void SetUp() override { QSettings(kOrganisation, kApplication).clear(); }
  void TearDown() override { QSettings(kOrganisation, kApplication).clear(); }

  // Reports a missing widget but still returns null, so a caller that can go on without the widget
  // has to check the result.
  template <typename Widget>
  static Widget* Find(const Launcher& launcher, const char* name) {
    auto* widget = launcher.findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
};

TEST_F(LauncherTest, LaunchNumbersFollowTheRegionalSeparatorsBothWays) {
  DesktopSettings saved;
  saved.launch.param6 = 1234.5;
  QSettings store(kOrganisation, kApplication);
  SaveSettings(store, saved);
  // Writes the values out before the launcher reads the store.
  store.sync();

  Launcher launcher(ServerMode());
  auto* param6 = Find<NumberBox>(launcher, "vrParam6");
  EXPECT_EQ(param6->text(), "1.234,50000");

  QLineEdit* decimal = nullptr;
  QLineEdit* thousand = nullptr;
  for (QLineEdit* edit : launcher.findChildren<QLineEdit*>()) {
    // The two separator boxes are recognised by their limit of one character. The first one found
    // is taken as the decimal separator and a later one as the thousands separator, so the order
    // in which the launcher creates them matters.
    if (edit->maxLength() != 1) continue;
    (decimal == nullptr ? decimal : thousand) = edit;
  }
  ASSERT_TRUE(decimal && thousand);
  // The two separators are swapped by way of a space so that they are never equal. Thousands and
  // decimal go from "." and "," to " " and ",", then " " and ".", and end as "," and ".". Setting
  // the decimal point first would give both boxes a point for a moment.
  thousand->setText(" ");
  decimal->setText(".");
  thousand->setText(",");
  EXPECT_EQ(param6->text(), "1,234.50000");
  // Only the text changes with the separators; the number behind it must stay the same.
  EXPECT_EQ(launcher.CurrentSettings().launch.param6, 1234.5);
}

TEST_F(LauncherTest, EveryLaunchValueIsNamedAndDefaultsComeBackOnRequest) {
  DesktopSettings saved;
  saved.launch.branch = "0002";
  saved.launch.manualApportionment = true;
  saved.hostDatabase = "retgeral.db";
  QSettings store(kOrganisation, kApplication);
  SaveSettings(store, saved);
  store.sync();

  Launcher launcher(ServerMode());
  for (const char* name :
       {"stCdFilial", "stIdConsPlan", "stIdLista", "stParam3", "stParam4", "dtRetirada", "vrParam6",
        "boParam7", "vrParam8", "boParam9", "boRateioManual", "boParam11", "boParam12"}) {
    // A box counts as named when some label has it as buddy and carries its name in the text.
    QWidget* box = Find<QWidget>(launcher, name);
    if (box == nullptr) continue;
    bool named = false;
    for (const QLabel* label : launcher.findChildren<QLabel*>())
      named = named || (label->buddy() == box && label->text().contains(name));
    EXPECT_TRUE(named) << name << " has no label naming it";
  }
  EXPECT_EQ(launcher.CurrentSettings().launch.branch, "0002");
  EXPECT_TRUE(Find<QLabel>(launcher, "databaseNote")->text().isEmpty())
      << "a database is given, yet the launcher says none is";

  Find<QPushButton>(launcher, "restoreDefaults")->click();
  // Compared with a freshly built struct, so the test keeps up when a default changes.
  const DesktopSettings defaults;
  EXPECT_EQ(launcher.CurrentSettings().launch.branch, defaults.launch.branch);
  EXPECT_FALSE(launcher.CurrentSettings().launch.manualApportionment);
  // Restoring removes the stored keys instead of writing the defaults over them.
  EXPECT_TRUE(QSettings(kOrganisation, kApplication).allKeys().isEmpty());
  // Back to no database of the lookups in server mode: the launcher says so.
  EXPECT_TRUE(launcher.CurrentSettings().hostDatabase.empty());
  EXPECT_TRUE(Find<QLabel>(launcher, "databaseNote")->text().contains("--database"));
}

// A launch that fails is shown as the screens' errors are: the person's sentence in the
// box, what support needs behind its details button.
TEST_F(LauncherTest, AFailedLaunchShowsTheSentenceAndKeepsTheCauseInTheDetail) {
  struct Case {
    std::optional<std::string> database;
    const char* text;
    const char* detail;
  };
  // Both cases name a package that does not exist. The second still expects the database message,
  // so the database has to be opened before the package is loaded.
  const Case cases[] = {
      {std::nullopt,
       "O pacote da tela não pôde ser carregado. Verifique o arquivo do pacote nas "
       "configurações; se o erro se repetir, informe o suporte com os detalhes desta mensagem.",
       "Cannot load the package missing/libPkg_pla08000.so: "},
      // Nothing listens on port 1: the connection is refused at once.
      {"host=127.0.0.1 port=1 dbname=retgeral connect_timeout=2",
       "O banco das pesquisas não pôde ser aberto. Verifique a conexão informada nas "
       "configurações; se o erro se repetir, informe o suporte com os detalhes desta mensagem.",
       "Cannot connect to PostgreSQL: "},
  };
  for (const Case& c : cases) {
    LauncherOptions options = ServerMode();
    options.defaultPackage = "missing/libPkg_pla08000.so";
    options.database = c.database;
    Launcher launcher(options);
    QString text, detail;
    // Armed before Launch(), which stays inside the modal box until it is accepted. If no box is
    // open the texts stay empty and the comparisons below fail.
    QTimer::singleShot(0, [&text, &detail] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      text = box->text();
      detail = box->detailedText();
      box->accept();
    });
    EXPECT_FALSE(launcher.Launch());
    EXPECT_EQ(text.toStdString(), c.text);
    // Only the start is compared, since what follows is the cause as the system or the database
    // library words it.
    EXPECT_TRUE(detail.startsWith(c.detail)) << detail.toStdString();
    // The button must be usable again, so that the person can correct the settings and retry.
    EXPECT_TRUE(Find<QPushButton>(launcher, "launch")->isEnabled());
  }
  // The fixture clears only the stored settings, so the global session is reset here.
  Host() = HostSession{};
}

}  // namespace
}  // namespace rg::desktop
