#pragma once
// A screen of two columns and three buttons, just enough for the runner to drive: it
// shows its record set and state, and one of its buttons opens another such screen
// modally, as the withdrawal screen opens the apportionment.
#include <functional>
#include <string>

#include "host/Controls.h"
#include "host/DBSortGrid.h"
#include "host/Forms.h"
#include "host/ScreenContents.h"
#include "platform/DataSet.h"

namespace rg::scenario::testing {

class TinyScreen : public TForm, public ScreenContents {
 public:
  explicit TinyScreen(std::string code, std::function<void()> openNested = {})
      : TForm("frm" + code), code_(std::move(code)) {
    cdsItens.AddStringField("CODIGO", 4);
    cdsItens.AddStringField("NOME", 20);
    cdsItens.CreateDataSet();
    for (const char* name : {"ARROZ", "FEIJAO"}) {
      cdsItens.Append();
      cdsItens.FieldByName("CODIGO").SetAsString(std::string(1, name[0]));
      cdsItens.FieldByName("NOME").SetAsString(name);
      cdsItens.Post();
    }
    cdsItens.First();
    dtsItens.SetDataSet(&cdsItens);
    dbgPadrao.Columns().Add("CODIGO");
    dbgPadrao.Columns().Add("NOME");
    dbgPadrao.SetDataSource(&dtsItens);
    sbtOk.OnClick = [this] { Close(); };
    sbtNo.Enabled = false;
    sbtNo.OnClick = [this] { ++noClicks; };
    sbtNested.OnClick = std::move(openNested);
    edtNome.Text = "ARROZ";
  }
  ~TinyScreen() override { dbgPadrao.SetDataSource(nullptr); }

  std::string ScreenCode() const override { return code_; }
  void FormActivate() override {
    ++activations;
    dbgPadrao.SetSelectedField("NOME");
  }

  TDataSet* FindDataSet(std::string_view name) override {
    return name == "cdsItens" ? &cdsItens : nullptr;
  }
  std::vector<std::pair<std::string, Variant>> StateFields() const override {
    return {{"vrAtivacoes", Variant(activations)}, {"stCodigo", Variant(code_)}};
  }

  TClientDataSet cdsItens{"cdsItens"};
  TDataSource dtsItens{"dtsItens"};
  TDBSortGrid dbgPadrao{this, "dbgPadrao"};
  TButtonFlat sbtOk{this, "sbtOk"};
  TButtonFlat sbtNo{this, "sbtNo"};
  TButtonFlat sbtNested{this, "sbtNested"};
  TEdit edtNome{this, "edtNome"};
  int activations = 0;
  int noClicks = 0;

 private:
  std::string code_;
};

}  // namespace rg::scenario::testing
