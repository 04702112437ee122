/*
 * Checks that the person's text becomes the message of the error box and the technical detail its
 * detailed text, empty when there is none.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "desktop/QtUi.h"

namespace rg::desktop {
namespace {

struct ShownBox {
  QString text, detail;
};

// Reads the error box once it is up and closes it, as a person pressing OK would.
ShownBox ShowAndRead(QtUi& ui, const std::string& text, const std::string& detail) {
  ShownBox shown;
  // Queued before ShowException, which returns only once the box is closed: the timer fires inside
  // the box's own event loop. With no message box up, both strings stay empty and the text
  // comparisons fail.
  QTimer::singleShot(0, [&shown] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    shown = {box->text(), box->detailedText()};
    box->accept();
  });
  ui.ShowException(text, detail);
  return shown;
}

TEST(QtUiErrors, TheUsersTextIsTheMessageAndTheDetailWaitsBehindTheDetailsButton) {
  QtUi ui("Retirada Geral");
  const ShownBox withDetail =
      ShowAndRead(ui, "A pesquisa não pôde ser lida do banco de dados.", "no such table: PRODUTO");
  EXPECT_EQ(withDetail.text, "A pesquisa não pôde ser lida do banco de dados.");
  EXPECT_EQ(withDetail.detail, "no such table: PRODUTO");

  const ShownBox withoutDetail = ShowAndRead(ui, "Estoque bloqueado", "");
  EXPECT_EQ(withoutDetail.text, "Estoque bloqueado");
  EXPECT_TRUE(withoutDetail.detail.isEmpty());
}

}  // namespace
}  // namespace rg::desktop
