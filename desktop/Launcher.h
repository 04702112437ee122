#pragma once
// The small window that plays the back office around the module: the login values and
// settings a person can change, the 13 launch values, and Iniciar, which installs the
// host, loads the package and calls IniProc. What escapes IniProc is shown here. Each
// group of boxes is built by one function, so a new value is one row in its group.
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "desktop/QtUi.h"
#include "desktop/Settings.h"

class QCheckBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace rg {
class Database;
}

namespace rg::desktop {

class EmbeddedDemo;
class NumberBox;
class Package;
struct ServerTarget;

struct LauncherOptions {
  bool embeddedDemo = false;
  // From --server; overrides the remembered address.
  std::optional<std::pair<std::string, int>> server;
  // From --database; overrides the remembered database of the host's lookups.
  std::optional<std::string> database;
  // Where the package is when the settings name none.
  std::string defaultPackage;
  // What the embedded demo's operator signs in with, without asking.
  std::string demoSecret;
};

class Launcher : public QWidget {
  Q_OBJECT

 public:
  explicit Launcher(LauncherOptions options, QWidget* parent = nullptr);
  ~Launcher() override;

  QtUi& Ui() { return ui_; }
  DesktopSettings CurrentSettings() const;
  // Installs the host, loads the package once and runs the screen until it closes.
  // Answers whether the launch ended without an error.
  bool Launch();

 private:
  void BuildLogin(QFormLayout& form);
  void BuildServer(QFormLayout& form);
  void BuildRegional(QFormLayout& form);
  void BuildLaunch(QFormLayout& form);
  void Show(const DesktopSettings& settings);
  DesktopSettings WithCommandLine(DesktopSettings settings) const;
  void RestoreDefaults();
  void ApplySeparators();
  void ShowDatabaseNote();
  LaunchValues CurrentLaunch() const;
  void PrepareServer(const DesktopSettings& settings, ServerTarget& target, Database*& database);
  void RunPackage(const DesktopSettings& settings);

  LauncherOptions options_;
  QtUi ui_;
  std::unique_ptr<EmbeddedDemo> demo_;
  std::unique_ptr<Database> hostDatabase_;
  std::string hostDatabaseAddress_;
  // Last, so it unloads first: its screens may still hold transports into the demo.
  std::unique_ptr<Package> package_;

  QLineEdit *branch_, *branchName_, *operator_, *secret_;
  QDateEdit* processingDate_;
  QLabel* mode_;
  QLineEdit* serverHost_;
  QSpinBox *serverPort_, *connectTimeout_, *callTimeout_;
  QLabel* databaseNote_;
  QLineEdit *hostDatabaseEdit_, *decimalSeparator_, *thousandSeparator_, *packagePath_;
  QLineEdit *launchBranch_, *idConsPlan_, *idLista_, *param3_, *param4_;
  QDateEdit* launchDay_;
  NumberBox *param6_, *param8_;
  QCheckBox *param7_, *param9_, *manual_, *param11_, *param12_;
  QPushButton* launch_;
};

}  // namespace rg::desktop
