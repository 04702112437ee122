// retgeral-desktop: the back office's host around the withdrawal module.
#include <CLI/CLI.hpp>
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <iostream>
#include <optional>

#include "desktop/EmbeddedDemo.h"
#include "desktop/FormDialog.h"
#include "desktop/HostSetup.h"
#include "desktop/Launcher.h"
#include "desktop/Translations.h"
#include "platform/Errors.h"

namespace {

std::string DefaultPackage() {
  return QDir(QCoreApplication::applicationDirPath())
      .absoluteFilePath(RETGERAL_PACKAGE_RELPATH)
      .toStdString();
}

struct CommandLine {
  std::string server;
  std::string database;
  bool embeddedDemo = false;
  std::string demoSecret = rg::desktop::DefaultDemoSecret();
  bool launch = false;
  std::string screenshot;
  std::string screenshotScreen;
};

// Grabs the window once no call is waited for: the window keeps painting while the
// server works, but the day is not in until the screen has its answer, and closing the
// window then would enter the screen from inside its own handler.
void GrabWhenIdle(rg::desktop::QtUi& ui, rg::desktop::FormDialog& dialog, const std::string& file,
                  int delayMs) {
  QTimer::singleShot(delayMs, &dialog, [&ui, &dialog, file] {
    if (ui.WaitingForCall()) {
      GrabWhenIdle(ui, dialog, file, 200);
      return;
    }
    if (!dialog.grab().save(QString::fromStdString(file))) {
      std::cerr << "retgeral-desktop: não foi possível gravar " << file << "\n";
    }
    dialog.reject();
  });
}

// Grabs the first window of `screen` (of any screen when empty) once it has opened its
// day, then closes it through its close box, so the launch ends as a person's would.
// Windows before it are left to the person, who leads the way there.
void TakeScreenshot(rg::desktop::Launcher& launcher, const std::string& file,
                    const std::string& screen) {
  launcher.Ui().OnDialogBuilt = [&launcher, file, screen](rg::desktop::FormDialog& dialog) {
    if (!screen.empty() && dialog.Form().ScreenCode() != screen) return;
    GrabWhenIdle(launcher.Ui(), dialog, file, 1500);
    // Only one window.
    launcher.Ui().OnDialogBuilt = nullptr;
  };
}

// Parsed before Qt starts, so --help and a wrong option need no display. Qt's own
// options (-platform, -style…) pass through to QApplication.
std::optional<int> ParseCommandLine(int argc, char** argv, CommandLine& options) {
  CLI::App cli{"Retirada Geral: a retaguarda em volta do módulo de retirada geral"};
  cli.allow_extras();
  cli.add_option("--server", options.server, "servidor de aplicação por HTTP, ENDEREÇO:PORTA");
  cli.add_option("--database", options.database,
                 "banco das pesquisas do host com --server: arquivo SQLite ou conexão "
                 "PostgreSQL (libpq); fica lembrado");
  cli.add_flag(
      "--embedded-demo", options.embeddedDemo,
      "o servidor de aplicação no processo, sobre uma cópia nova do banco de demonstração");
  cli.add_option("--demo-secret", options.demoSecret,
                 "a senha do operador OPER da demonstração embutida")
      ->capture_default_str();
  cli.add_flag("--launch", options.launch, "pressiona Iniciar de imediato");
  cli.add_option("--screenshot", options.screenshot,
                 "inicia, grava uma imagem da tela em ARQUIVO (PNG) e sai");
  cli.add_option("--screenshot-screen", options.screenshotScreen,
                 "com --screenshot: a imagem é da primeira janela desta tela (PLA08002); "
                 "até lá, quem usa conduz");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return cli.exit(error);
  }
  return std::nullopt;
}

rg::desktop::LauncherOptions LauncherOptionsOf(const CommandLine& options) {
  rg::desktop::LauncherOptions launcherOptions;
  launcherOptions.defaultPackage = DefaultPackage();
  launcherOptions.demoSecret = options.demoSecret;
  if (!options.database.empty()) launcherOptions.database = options.database;
  if (!options.server.empty()) {
    if (options.embeddedDemo) throw rg::Exception("--server e --embedded-demo não vão juntos");
    launcherOptions.server = rg::desktop::ParseServerAddress(options.server);
  } else {
    launcherOptions.embeddedDemo = true;
  }
  if (launcherOptions.embeddedDemo && !options.database.empty())
    throw rg::Exception("--database acompanha --server: a demonstração embutida tem o seu banco");
  return launcherOptions;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine options;
  if (const std::optional<int> exit = ParseCommandLine(argc, argv, options)) return *exit;

  QApplication app(argc, argv);
  QApplication::setOrganizationName(rg::desktop::kOrganisation);
  QApplication::setApplicationName(rg::desktop::kApplication);
  rg::desktop::InstallTranslations(app);

  rg::desktop::LauncherOptions launcherOptions;
  try {
    launcherOptions = LauncherOptionsOf(options);
  } catch (const rg::Exception& error) {
    std::cerr << "retgeral-desktop: " << error.Message() << "\n";
    return 2;
  }

  rg::desktop::Launcher launcher(launcherOptions);
  launcher.show();
  if (!options.screenshot.empty()) {
    TakeScreenshot(launcher, options.screenshot, options.screenshotScreen);
    QTimer::singleShot(0, &launcher, [&launcher] {
      const bool completed = launcher.Launch();
      QApplication::exit(completed ? 0 : 1);
    });
  } else if (options.launch) {
    QTimer::singleShot(0, &launcher, [&launcher] { launcher.Launch(); });
  }
  return QApplication::exec();
}
