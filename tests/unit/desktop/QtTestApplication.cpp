// One QApplication for the whole program, on the offscreen platform so the tests need
// no display, with Qt's Portuguese texts as the desktop has them, and settings in a
// folder of their own so no test reads or changes what a person saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

#include "desktop/Translations.h"

namespace {

class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "desktop_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
    rg::desktop::InstallTranslations(*app_);
  }
  void TearDown() override { app_.reset(); }

 private:
  QTemporaryDir settings_;
  std::unique_ptr<QApplication> app_;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace
