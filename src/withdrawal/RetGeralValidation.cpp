// Field checks of the current withdrawal line. Each returns normally or shows its
// catalogue message and abandons the operation in progress.
#include "host/GridFunctions.h"
#include "host/HostLibrary.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "server/RetGeralClient.h"
#include "withdrawal/RetGeral.h"

namespace rg {
namespace {

// Puts the focus back on a field when the check that owns it fails, whatever failed.
// Not a scope guard: moving to the field runs the current column's exit, which may refuse
// in turn, and that refusal must reach the person rather than end the program.
template <typename Check>
void FocusOnFailure(TDBSortGrid& grid, std::string_view field, Check check) {
  try {
    check();
  } catch (...) {
    grid.SetSelectedField(field);
    throw;
  }
}

}  // namespace

void TfrmRetGeral::Vd_Produto(const std::string& code) {
  FocusOnFailure(dbgPadrao, "CDARVPROD", [&] {
    if (EmptyString(code)) MensErro(msgPadrao.Msg("ProdInf"), true);

    qryPesqProduto.Close();
    qryPesqProduto.SetParam("P_CDNVPRODUTO", IntToStr(DBPictObj(0).GetTtNiveis()));
    qryPesqProduto.SetParam("P_CDPRODUTO", code);
    qryPesqProduto.SetParam("P_TCDPRODUTO", "");
    qryPesqProduto.Open();

    const auto refuse = [this](const char* key) {
      dbgPadrao.SetSelectedIndex(IndiceCol(dbgPadrao, "CDARVPROD"));
      MensErro(msgPadrao.Msg(key), true);
    };
    if (qryPesqProduto.IsEmpty()) refuse("Prod_n_cad");
    const std::string product = qryPesqProduto.FieldByName("CDPRODUTO").AsString();
    if (product != qryPesqProduto.FieldByName("CDPRODESTO").AsString()) refuse("Prod_Comp");
    // With stock kept by place and lot, one product has a line per place and lot.
    if (!boUsaLocalizacao && cdsRetGeralAgrupAux.Locate("CDPRODUTO", Variant(product)))
      refuse("Prod_cad");

    // A line that already holds this product keeps it as it is. One that holds another
    // takes the validated product, so its code, name and internal code stay one product.
    const std::string held = cdsRetGeralAgrup.FieldByName("CDPRODUTO").AsString();
    if (!held.empty() && held == product) return;
    if (cdsRetGeralAgrup.State() != TDataSetState::Insert) cdsRetGeralAgrup.Insert();
    for (const char* field : {"CDARVPROD", "CDPRODUTO", "NMPRODUTO", "SGUNIDADE"})
      cdsRetGeralAgrup.FieldByName(field).SetAsString(qryPesqProduto.FieldByName(field).AsString());
  });
}

void TfrmRetGeral::Vd_TipoReti(bool required) {
  FocusOnFailure(dbgPadrao, "CDTIPORETI", [&] {
    TField& code = cdsRetGeralAgrup.FieldByName("CDTIPORETI");
    if (required && EmptyString(code.AsString())) MensErro(msgPadrao.Msg("TipoRetiInf"), true);
    code.SetAsString(Ajusta(code.AsString(), 2));
    if (!cdsTipoReti.Locate("CDTIPORETI", Variant(code.AsString())))
      MensErro(msgPadrao.Msg("TipoRetiNCad"), true);
    code.SetAsString(cdsTipoReti.FieldByName("CDTIPORETI").AsString());
    cdsRetGeralAgrup.FieldByName("NMTIPORETI")
        .SetAsString(cdsTipoReti.FieldByName("NMTIPORETI").AsString());
  });
}

void TfrmRetGeral::Vd_QtdeExtr() {
  if (CurrentColumn() != "QTEXTRARETI") return;
  TField& extra = cdsRetGeralAgrup.FieldByName("QTEXTRARETI");
  if (!extra.IsNull()) return;
  PutLineInEditing();
  extra.SetAsFloat(0);
}

void TfrmRetGeral::Vd_QtdeDevolv() {
  if (CurrentColumn() != "QTDEVOLVRETI") return;
  TField& returned = cdsRetGeralAgrup.FieldByName("QTDEVOLVRETI");
  if (returned.IsNull()) {
    PutLineInEditing();
    returned.SetAsFloat(0);
  }
  // Unrounded on both sides: what was typed is compared with what may come back.
  const long double available =
      static_cast<long double>(cdsRetGeralAgrup.FieldByName("QTPREVISRETI").AsFloat()) +
      cdsRetGeralAgrup.FieldByName("QTEXTRARETI").AsFloat();
  if (returned.AsFloat() > available) MensErro(msgPadrao.Msg("DEVE_INV"), true);
}

void TfrmRetGeral::Atl_QtPrevisRetiAgrup() {
  const auto rounded = [this](const char* field) {
    return RoundDec(cdsRetGeralAgrup.FieldByName(field).AsFloat(), 5);
  };
  const double consumed =
      rounded("QTPREVISRETI") + rounded("QTEXTRARETI") - rounded("QTDEVOLVRETI");
  TField& field = cdsRetGeralAgrup.FieldByName("QTRETIRADA");
  if (field.AsFloat() == consumed) return;
  PutLineInEditing();
  field.SetAsFloat(RoundDec(consumed, 5));
}

void TfrmRetGeral::Vd_Consumida() {
  if (CurrentColumn() != "QTRETIRADA") return;
  PutLineInEditing();
  TField& consumedField = cdsRetGeralAgrup.FieldByName("QTRETIRADA");
  if (consumedField.IsNull()) consumedField.SetAsFloat(0);

  const auto rounded = [this](const char* field) {
    return RoundDec(cdsRetGeralAgrup.FieldByName(field).AsFloat(), 5);
  };
  const double planned = rounded("QTPREVISRETI");
  const double consumed = rounded("QTRETIRADA");
  if (consumed == planned + rounded("QTEXTRARETI") - rounded("QTDEVOLVRETI")) return;

  double extra = 0, returned = 0;
  if (consumed > planned)
    extra = consumed - planned;
  else if (consumed < planned)
    returned = planned - consumed;
  cdsRetGeralAgrup.FieldByName("QTEXTRARETI").SetAsFloat(extra);
  cdsRetGeralAgrup.FieldByName("QTDEVOLVRETI").SetAsFloat(returned);
}

void TfrmRetGeral::Vd_ProdContEst() {
  BusyScope busy(this, 1, msgPadrao.Msg("Verif_Prod"));
  const Variant answer = srv::getProdFili(netRetGeral, medCdFilial.Text,
                                          GridText(dbgPadrao, "CDARVPROD", false), boRateioManual);
  // A fault is a failure of the call itself, not an answer to the question.
  if (answer.IsFault()) throw EServerError(answer.FaultText());
  stProdContEst = answer.ToString();
  if (stProdContEst == "N") MensErro(msgPadrao.Msg("Prod_Atu"), true);
}

}  // namespace rg
