// Removing a line of the day's withdrawal, and abandoning the edit of one.
#include "host/GridFunctions.h"
#include "host/HostLibrary.h"
#include "platform/Errors.h"
#include "server/RetGeralClient.h"
#include "withdrawal/RetGeral.h"
#include "withdrawal/RetGeralSets.h"

namespace rg {

void TfrmRetGeral::sbtExcluirClick() {
  // A withdrawal keeps at least one line.
  if (boRateioManual && cdsRetGeralAgrup.RecordCount() <= 1)
    MensErro(msgPadrao.Msg("Del_Bloq"), true);
  TfrmPadraoSortGrid::sbtExcluirClick();
}

void TfrmRetGeral::cdsRetGeralAgrupBeforeDelete(TDataSet&) {
  if (!boRateioManual) Abort();
  // Whatever asked for the deletion, a line goes only on its own lock answer.
  if (!DeleteAllowed()) Abort();
  // Left on afterwards: the next routine that reads the rows sets its own filter.
  cdsRetGeral.SetFiltered(false);
  cdsRetGeral.SetFilter(retgeral::ProductFilter(cdsRetGeralAgrup));
  cdsRetGeral.SetFiltered(true);
  cdsRetGeral.First();

  // The server deletes the product's whole withdrawal for the branch and day, so no
  // place or lot is named. A line whose rows were only ever written by the
  // apportionment screen has none here; it is named by the screen's branch and day.
  const bool hasRows = !cdsRetGeral.IsEmpty();
  const auto rowText = [this](const char* field) {
    return cdsRetGeral.FieldByName(field).AsString();
  };
  const srv::RetGeralWrite deletion = srv::RetGeralDeletion(
      "", hasRows ? rowText("CDFILICPLA") : medCdFilial.Text,
      hasRows ? cdsRetGeral.FieldByName("DTCONSPLAN").Value() : Variant(depDataInic.GetDate()),
      hasRows ? rowText("CDPRODUTO") : cdsRetGeralAgrup.FieldByName("CDPRODUTO").AsString(),
      "DIH08000");
  {
    BusyScope busy(this, 1);
    CheckResultServ(srv::SetRetGeral(netRetGeral, deletion), true, 0);
  }
  cdsRetGeral.MergeChangeLog();
  while (!cdsRetGeral.IsEmpty()) {
    cdsRetGeral.First();
    cdsRetGeral.Delete();
  }
}

void TfrmRetGeral::cdsRetGeralAgrupAfterDelete(TDataSet&) {
  if (boRateioManual) CopyGroupedLines();
}

void TfrmRetGeral::sbtCancelarClick() {
  const TDataSet* set = dtsPadrao.DataSet();
  if (set == nullptr) return;
  if (set->State() != TDataSetState::Edit && set->State() != TDataSetState::Insert) return;
  if (msgMensagensPadroes.ShowMsg("Canc", MsgDlgType::Confirmation, mbYes | mbNo, 0) != mrYes)
    return;
  {
    retgeral::RaisedFlag reloading(reloadFollows_);
    TfrmPadraoSortGrid::sbtCancelarClick();
  }

  // The reload starts on the first line; the user comes back to the product in hand.
  const std::string product = cdsRetGeralAgrup.FieldByName("CDARVPROD").AsString();
  Atualiza_Grid();
  cdsRetGeralAgrup.Locate("CDARVPROD", Variant(product), {.caseInsensitive = true});
  EnsureDeleteButton();
}

void TfrmRetGeral::cdsRetGeralAgrupAfterCancel(TDataSet&) {
  if (boRateioManual) RemoveProductButton();
  // A cancelled new line leaves the cursor on a line the lock answer may not be for.
  if (!reloadFollows_) EnsureDeleteButton();
}

void TfrmRetGeral::RemoveProductButton() {
  dbgPadrao.Columns()[IndiceCol(dbgPadrao, "CDARVPROD")].SetButtonStyle(
      TColumnButtonStyle::cbsAuto);
}

}  // namespace rg
