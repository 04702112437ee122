/*
 * Shows the help page of one screen in a modal dialog, taking the HTML from the Qt resources and
 * falling back to the index page.
 */
#include "desktop/HelpPage.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace rg::desktop {
namespace {

QString Read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace

QString HelpPageText(const std::string& screenCode) {
  const QString page =
      Read(QStringLiteral(":/help/%1.html").arg(QString::fromStdString(screenCode)));
  // A page that is missing, unreadable or empty reads as an empty string, so all three cases fall
  // back to the index.
  return page.isEmpty() ? Read(QStringLiteral(":/help/index.html")) : page;
}

void ShowHelpPage(const std::string& screenCode, QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName("help");
  dialog.setWindowTitle(QObject::tr("Ajuda — %1").arg(QString::fromStdString(screenCode)));
  auto* layout = new QVBoxLayout(&dialog);
  auto* page = new QTextBrowser(&dialog);
  page->setHtml(HelpPageText(screenCode));
  layout->addWidget(page);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  // Close carries the reject role, so the button box emits rejected, not accepted.
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.resize(640, 560);
  dialog.exec();
}

}  // namespace rg::desktop
