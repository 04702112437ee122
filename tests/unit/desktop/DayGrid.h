#pragma once
// A grid screen over a few withdrawal lines: forecast, consumed quantity and unit value,
// as the desktop's figures and keys meet them on the real screens.
#include <string>

#include "host/PadraoSortGrid.h"
#include "platform/DataSet.h"

namespace rg::desktop::testing {

class DayGridScreen : public TfrmPadraoSortGrid {
 public:
  explicit DayGridScreen(int rows = kRows) : TfrmPadraoSortGrid("frmDia") {
    lblCodTela.Caption = "TST00001";
    cds.AddStringField("CDPRODUTO", 10);
    cds.AddFloatField("QTPREVISRETI").DisplayFormat = "#,##0.00000";
    cds.AddFloatField("QTRETIRADA").DisplayFormat = "#,##0.00000";
    cds.AddFloatField("VRUNILANCTO");
    cds.CreateDataSet();
    for (int i = 1; i <= rows; ++i) AddLine("P" + std::to_string(i), i, i, 2);
    cds.First();
    dtsPadrao.SetDataSet(&cds);
    dbgPadrao.Columns().Add("CDPRODUTO", 80);
    dbgPadrao.Columns().Add("QTPREVISRETI", 30).SetTitle("Prevista");
    dbgPadrao.Columns().Add("QTRETIRADA", 30).SetTitle("Consumida");
    dbgPadrao.SetSelectedIndex(2);
  }
  void AddLine(const std::string& product, double forecast, double consumed, double unit) {
    cds.Append();
    cds.FieldByName("CDPRODUTO").SetAsString(product);
    cds.FieldByName("QTPREVISRETI").SetAsFloat(forecast);
    cds.FieldByName("QTRETIRADA").SetAsFloat(consumed);
    cds.FieldByName("VRUNILANCTO").SetAsFloat(unit);
    cds.Post();
  }

  static constexpr int kRows = 30;
  TClientDataSet cds{"cdsDia"};
};

}  // namespace rg::desktop::testing
