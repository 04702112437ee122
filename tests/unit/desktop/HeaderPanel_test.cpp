/*
 * Lays out a screen with a branch strip and a product panel in a real window and measures the
 * result. Each value box and visible label must be wide enough for its text in the current font,
 * and the boxes must fall into the expected rows. The screen is filled before the dialog is built,
 * and the pending events are run before anything is measured, because the sizes come from Qt's
 * layout.
 */
#include "desktop/HeaderPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QStyle>

#include "desktop/FormDialog.h"
#include "host/PadraoSortGrid.h"
#include "host/Session.h"
#include "testsupport/ScriptedUi.h"

namespace rg::desktop {
namespace {

// The header of the apportionment screen: a branch strip and a product panel of eight
// labelled values, with texts as long as a real day gives them.
class HeaderScreen : public TfrmPadraoSortGrid {
 public:
  HeaderScreen() : TfrmPadraoSortGrid("frmCabecalho") {
    medCdFilial.Text = "0001";
    edtNmFilial.Text = "COZINHA CENTRAL DO HOSPITAL REGIONAL";
    depDataInic.SetDate(EncodeDate(2026, 12, 18));
    edtProduto.Text = "01.01.001";
    edtNmProduto.Text = "ARROZ TIPO 1 AGULHINHA LONGO FINO";
    edtUnidade.Text = "KG";
    edtTipo.Text = "NORMAL - RETIRADA DO DIA";
    // These five share one long number, so the narrow quantity boxes are tested with a full text
    // as well.
    for (TEdit* edit : {&edtValUnit, &edtPrevista, &edtExtra, &edtDevolvida, &edtConsumida})
      edit->Text = "12.345,67890";
  }

  // The second argument is the name the test uses to look a widget up in the window, so renaming a
  // control here means changing the lookups below.
  TPanel panFilial{this, "panFilial"};
  TLabel lblFilial{this, "lblFilial", "Filial"};
  TMaskEdit medCdFilial{this, "medCdFilial"};
  TBtnPesquisa btpFilial{this, "btpFilial"};
  TEdit edtNmFilial{this, "edtNmFilial"};
  TLabel lblData{this, "lblData", "Data"};
  TDateEditPlus depDataInic{this, "depDataInic"};
  TPanel panDados{this, "panDados"};
  TLabel lblProduto{this, "lblProduto", "Produto"};
  TEdit edtProduto{this, "edtProduto"};
  TBtnPesquisa btpProduto{this, "btpProduto"};
  TEdit edtNmProduto{this, "edtNmProduto"};
  TLabel lblUnidade{this, "lblUnidade", "Unidade"};
  TEdit edtUnidade{this, "edtUnidade"};
  TLabel lblTipo{this, "lblTipo", "Tipo"};
  TEdit edtTipo{this, "edtTipo"};
  TLabel lblValUnit{this, "lblValUnit", "Valor Unit."};
  TEdit edtValUnit{this, "edtValUnit"};
  TLabel lblPrevista{this, "lblPrevista", "Prevista"};
  TEdit edtPrevista{this, "edtPrevista"};
  TLabel lblExtra{this, "lblExtra", "Extra"};
  TEdit edtExtra{this, "edtExtra"};
  TLabel lblDevolvida{this, "lblDevolvida", "Devolvida"};
  TEdit edtDevolvida{this, "edtDevolvida"};
  TLabel lblConsumida{this, "lblConsumida", "Consumida"};
  TEdit edtConsumida{this, "edtConsumida"};
};

// Room a line edit gives its text: its frame and Qt's inner margin on each side.
int TextRoom(const QLineEdit& box) {
  const int frame = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &box);
  const QMargins margins = box.textMargins();
  // The 2 * 2 is the inner margin of two pixels on both sides. A box 100 wide with a frame of 2
  // and no text margins leaves 100 - 4 - 4 = 92 for the text.
  return box.width() - 2 * frame - 2 * 2 - margins.left() - margins.right();
}

TEST(HeaderPanel, NoLabelOrValueIsCutAtTheScreensSizeAndTheBranchStripIsOneRow) {
  ScriptedUi ui;
  Host() = HostSession{};
  Host().ui = &ui;
  auto screen = CreateForm<HeaderScreen>();
  FormDialog dialog(*screen);
  dialog.show();
  QApplication::processEvents();

  const auto* header = dialog.findChild<HeaderPanel*>();
  ASSERT_NE(header, nullptr);
  const QList<ValueBox*> boxes = header->findChildren<ValueBox*>();
  // Three boxes in the branch strip (code, name, date) and nine in the product panel; the search
  // buttons and the labels are not counted.
  ASSERT_EQ(boxes.size(), 12);
  for (const ValueBox* box : boxes) {
    const int text = box->fontMetrics().horizontalAdvance(box->text());
    // width() minus TextRoom is what the box spends around its text, so this is the room it would
    // have at the size it asks for. If 8 of 100 pixels are spent, a hint of 90 offers 82. Checking
    // the hint apart from the real width tells a box that asks for too little from a layout that
    // gives too little.
    EXPECT_GE(box->sizeHint().width() - (box->width() - TextRoom(*box)), text)
        << box->objectName().toStdString() << " asks for too little";
    EXPECT_GE(TextRoom(*box), text) << box->objectName().toStdString() << " is cut";
  }
  for (const QLabel* label : header->findChildren<QLabel*>()) {
    // A hidden label takes no part in the layout, so its width says nothing.
    if (!label->isVisible()) continue;
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
        << label->objectName().toStdString();
  }
  // Equal y means the same row. y() is measured from the parent widget, so the comparison needs
  // boxes that share one.
  const int stripRow = header->findChild<QLineEdit*>("medCdFilial")->y();
  for (const char* name : {"edtNmFilial", "depDataInic"})
    EXPECT_EQ(header->findChild<QLineEdit*>(name)->y(), stripRow) << name;
  EXPECT_GT(header->findChild<QLineEdit*>("edtProduto")->y(), stripRow);
  EXPECT_GT(header->findChild<QLineEdit*>("edtConsumida")->y(),
            header->findChild<QLineEdit*>("edtProduto")->y())
      << "the product's name shares its row with nothing else";
  Host() = HostSession{};
}

}  // namespace
}  // namespace rg::desktop
