// Closing screen PLA08002: the person confirms the distribution, the rows are checked
// against the consumed quantity, saved, and written back into the withdrawal screen.
#include "apportionment/Cli_pla08002.h"
#include "apportionment/RatRetGeral.h"
#include "host/HostLibrary.h"
#include "platform/ScopeGuard.h"

namespace rg {
namespace {

// The eight fields that identify an apportionment row of the withdrawal screen.
constexpr const char* kRowKey =
    "NRRETGERAL;CDPRODUTO;CDTIPORETI;CDFILICPLA;CDSERVCPLA;CDTIPOPRAT;CDPRATO;CDFILAUXPRAT";

Variant KeyOf(const TDataSet& row) {
  VariantArray values;
  for (const char* field : {"NRRETGERAL", "CDPRODUTO", "CDTIPORETI", "CDFILICPLA", "CDSERVCPLA",
                            "CDTIPOPRAT", "CDPRATO", "CDFILAUXPRAT"})
    values.push_back(row.FieldByName(field).Value());
  return VarArrayOf(std::move(values));
}

}  // namespace

void TfrmRatRetGeral::FormClose(TCloseAction&) {
  boFechando = true;
  if (ConfirmYesNo(msgPadrao.Msg("Conf_Rat"))) {
    // On failure the screen stays open: later posts are not re-sent until the next close
    // request, and the withdrawal screen must not go on as if it had been confirmed.
    const ScopeFailure stayOpen([this] {
      boFechando = false;
      Line().SetApportionmentConfirmed(false);
    });
    if (cdsRatRetGeral.IsEmpty()) MensErro(msgPadrao.Msg("cds_empty"), true);
    Vd_Quantidades();
    AtualizaExtraDevolv();
    Line().SetApportionmentConfirmed(true);
    CopyBackIntoWithdrawal();
  } else {
    // On failure the screen stays open with the rows not yet removed still known, so the
    // next close removes them or a confirmation keeps them.
    const ScopeFailure stayOpen([this] { boFechando = false; });
    RemoveUnconfirmedRows();
  }
  Cli_pla08002::boIdCriado = false;
}

void TfrmRatRetGeral::CopyBackIntoWithdrawal() {
  TDataSet& stored = Line().ApportionmentRows();
  if (!stored.Active() || stored.IsEmpty()) {
    stored.AssignData(cdsRatRetGeral);
    for (stored.First(); !stored.Eof(); stored.Next()) {
      TakeLocation(stored, stored);
      if (stored.State() != TDataSetState::Browse) stored.Post();
    }
    return;
  }
  TDataSet& rows = cdsRatRetGeral;
  ControlsDisabledScope frozen(rows);
  for (rows.First(); !rows.Eof(); rows.Next()) CopyBackRow(stored);
}

void TfrmRatRetGeral::CopyBackRow(TDataSet& stored) {
  const TDataSet& row = cdsRatRetGeral;
  if (stored.Locate(kRowKey, KeyOf(row))) {
    if (stored.State() == TDataSetState::Browse) stored.Edit();
    stored.FieldByName("QTRETIRADA").SetValue(row.FieldByName("QTRETIRADA").Value());
  } else {
    if (stored.State() == TDataSetState::Browse) stored.Insert();
    for (size_t i = 0; i < row.FieldCount(); ++i) {
      const TField& field = row.Fields(i);
      if (TField* target = stored.FindField(field.FieldName())) target->SetValue(field.Value());
    }
  }
  TakeLocation(row, stored);
  stored.Post();
}

void TfrmRatRetGeral::TakeLocation(const TDataSet& row, TDataSet& stored) {
  // The close step saved every row with the line's place and lot; the fixed-length
  // fields here pad them, and the withdrawal screen matches its rows on them trimmed.
  for (const char* field : WithdrawalLine::kLocationFields) {
    const std::string code = WithdrawalLine::LocationCode(row.FieldByName(field).AsString());
    if (stored.FieldByName(field).AsString() == code) continue;
    if (stored.State() == TDataSetState::Browse) stored.Edit();
    stored.FieldByName(field).SetAsString(code);
  }
}

}  // namespace rg
