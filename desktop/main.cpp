// retgeral-desktop: the back office's host around the withdrawal module.
#include <CLI/CLI.hpp>
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <iostream>

#include "desktop/EmbeddedDemo.h"
#include "desktop/FormDialog.h"
#include "desktop/HostSetup.h"
#include "desktop/Launcher.h"
#include "platform/Errors.h"

namespace {

std::string DefaultPackage() {
#ifdef RETGERAL_PACKAGE_RELPATH
  return QDir(QCoreApplication::applicationDirPath())
      .absoluteFilePath(RETGERAL_PACKAGE_RELPATH)
      .toStdString();
#else
  return QDir(QCoreApplication::applicationDirPath())
      .absoluteFilePath("libPkg_pla08000.so")
      .toStdString();
#endif
}

struct CommandLine {
  std::string server;
  bool embeddedDemo = false;
  bool launch = false;
  std::string screenshot;
};

// Grabs the first screen window once it has opened its day, then closes it through its
// close box, so the launch ends as a person's would.
void TakeScreenshot(rg::desktop::Launcher& launcher, const std::string& file) {
  launcher.Ui().OnDialogBuilt = [&launcher, file](rg::desktop::FormDialog& dialog) {
    QTimer::singleShot(1500, &dialog, [&dialog, file] {
      if (!dialog.grab().save(QString::fromStdString(file))) {
        std::cerr << "retgeral-desktop: cannot write " << file << "\n";
      }
      dialog.reject();
    });
    // Only the first window.
    launcher.Ui().OnDialogBuilt = nullptr;
  };
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName(rg::desktop::kOrganisation);
  QApplication::setApplicationName(rg::desktop::kApplication);

  CLI::App cli{"Retirada Geral desktop: plays the back office around the withdrawal module"};
  CommandLine options;
  cli.add_option("--server", options.server, "application server over HTTP, HOST:PORT");
  cli.add_flag("--embedded-demo", options.embeddedDemo,
               "the application server in process, over a fresh copy of its demo database");
  cli.add_flag("--launch", options.launch, "press Launch at once");
  cli.add_option("--screenshot", options.screenshot,
                 "launch, save a picture of the screen to FILE (PNG) and quit");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return cli.exit(error);
  }

  rg::desktop::LauncherOptions launcherOptions;
  launcherOptions.defaultPackage = DefaultPackage();
  try {
    if (!options.server.empty()) {
      if (options.embeddedDemo)
        throw rg::Exception("--server and --embedded-demo exclude each other");
      launcherOptions.server = rg::desktop::ParseServerAddress(options.server);
    } else {
      launcherOptions.embeddedDemo = options.embeddedDemo || rg::desktop::EmbeddedDemoAvailable();
    }
    if (launcherOptions.embeddedDemo && !rg::desktop::EmbeddedDemoAvailable()) {
      rg::desktop::StartEmbeddedDemo();  // raises with what to do instead
    }
  } catch (const rg::Exception& error) {
    std::cerr << "retgeral-desktop: " << error.Message() << "\n";
    return 2;
  }

  rg::desktop::Launcher launcher(launcherOptions);
  launcher.show();
  if (!options.screenshot.empty()) {
    TakeScreenshot(launcher, options.screenshot);
    QTimer::singleShot(0, &launcher, [&launcher] {
      const bool completed = launcher.Launch();
      QApplication::exit(completed ? 0 : 1);
    });
  } else if (options.launch) {
    QTimer::singleShot(0, &launcher, [&launcher] { launcher.Launch(); });
  }
  return QApplication::exec();
}
