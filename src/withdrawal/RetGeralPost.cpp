// Posting a line of the withdrawal: the whole-line checks in their fixed order, then
// either the automatic apportionment or, in manual-apportionment mode, the choice of
// place and lot, the server's availability check and the hand-over to PLA08002.
#include <array>
#include <iterator>
#include <optional>
#include <vector>

#include "host/GridFunctions.h"
#include "host/HostLibrary.h"
#include "platform/Errors.h"
#include "server/Answers.h"
#include "server/RetGeralClient.h"
#include "withdrawal/RetGeral.h"
#include "withdrawal/RetGeralSets.h"

namespace rg {
namespace {

std::string OneBlankWhenEmpty(const std::string& text) {
  return EmptyString(text) ? " " : text;
}

bool HoldsRecord(const TDataSet& set) {
  return set.Active() && !set.IsEmpty();
}

// The record in edit takes `location`, store-room to sub-lot, as rows are matched on it.
void PutLocation(TDataSet& record, const std::string (&location)[4]) {
  for (size_t i = 0; i < std::size(location); ++i)
    record.FieldByName(WithdrawalLine::kLocationFields[i])
        .SetAsString(WithdrawalLine::LocationCode(location[i]));
}

}  // namespace

void TfrmRetGeral::cdsRetGeralAgrupBeforePost(TDataSet&) {
  boRateioConfirmado = false;
  Vd_ProdContEst();
  // A code retyped after the product was checked has not been through its column's
  // exit: the line takes the product of the code it now shows, or is refused.
  if (cdsRetGeralAgrup.State() == TDataSetState::Insert)
    Vd_Produto(GridText(dbgPadrao, "CDARVPROD", false));
  Vd_QtdeExtr();
  Vd_QtdeDevolv();
  Vd_Consumida();
  Vd_TipoReti(true);
  Atl_QtPrevisRetiAgrup();
  Vd_QtdeEst();
  Calc_Rateio();

  if (cdsRetGeralAgrup.FieldByName("QTRETIRADA").AsFloat() <= 0) {
    ClearZeroApportionment();
    return;
  }
  if (!boRateioManual) {
    // Again, now that the first run has given the line its unit cost.
    Calc_Rateio();
    return;
  }
  if (boUsaLocalizacao) ChooseLocation();
  TakeWorkingLocation();
  CheckAvailability();
  if (boUsaLocalizacao) CheckLotPosition();
  HandOverLine();
  if (boUsaLocalizacao) KeepChosenLocation();
}

void TfrmRetGeral::cdsRetGeralAgrupAfterPost(TDataSet&) {
  if (!boRateioManual) return;
  CopyGroupedLines();
  RemoveProductButton();
  // A line posted new has had no lock answer yet.
  EnsureDeleteButton();
}

// Nothing consumed, nothing to apportion: the line's apportionment rows go, on the server
// first, so that a refresh does not bring them back and the day's generation does not
// withdraw them. A new line holds none yet; another line of the product keeps its own.
void TfrmRetGeral::ClearZeroApportionment() {
  retgeral::EmptyOrCreate(cdsRatRetGeral);
  if (cdsRetGeralAgrup.State() == TDataSetState::Insert) return;
  retgeral::FilterScope rows(cdsRateioGeral, retgeral::ProductLocationFilter(cdsRetGeralAgrup));
  while (!cdsRateioGeral.IsEmpty()) {
    cdsRateioGeral.First();
    RemoveApportionmentRow();
  }
}

void TfrmRetGeral::RemoveApportionmentRow() {
  const auto text = [this](const char* field) {
    return cdsRateioGeral.FieldByName(field).AsString();
  };
  // A row without a number never reached the server; a deletion without one would
  // remove the whole product there.
  if (!EmptyString(text("NRRETGERAL"))) {
    const srv::RetGeralWrite deletion = srv::RetGeralDeletion(
        text("NRRETGERAL"), text("CDFILICPLA"), cdsRateioGeral.FieldByName("DTCONSPLAN").Value(),
        text("CDPRODUTO"), "DIH08000");
    BusyScope busy(this, 1);
    CheckResultServ(srv::SetRetGeral(netRetGeral, deletion), true, 0);
  }
  cdsRateioGeral.Delete();
}

void TfrmRetGeral::ChooseLocation() {
  retgeral::EmptyOrCreate(cdsAuxLocalizacao);
  cdsAuxLocalizacao.Edit();
  const auto copy = [this](const char* field) {
    cdsAuxLocalizacao.FieldByName(field).SetAsString(
        cdsRetGeralAgrup.FieldByName(field).AsString());
  };
  cdsAuxLocalizacao.FieldByName("CDFILIMOVI").SetAsString(medCdFilial.Text);
  cdsAuxLocalizacao.FieldByName("DTLANCMOVI").SetAsDateTime(depDataInic.GetDate());
  copy("CDPRODUTO");
  copy("CDARVPROD");
  copy("NMPRODUTO");

  DescEstoqProdCli(netEstoque, netInfoProd, medCdFilial.Text, cdsAuxLocalizacao,
                   {false, false, true, false, false, true, true, false, false, false},
                   {"", "", "", "", ""}, TDateTime(0), TDateTime(0));
  if (cdsAuxLocalizacao.State() != TDataSetState::Browse) return;
  // Giving up the place and lot gives up the line's changes with it.
  cdsRetGeralAgrup.Cancel();
  Abort();
}

void TfrmRetGeral::TakeWorkingLocation() {
  const auto chosen = [this](const char* field) {
    return OneBlankWhenEmpty(HoldsRecord(cdsAuxLocalizacao)
                                 ? cdsAuxLocalizacao.FieldByName(field).AsString()
                                 : std::string());
  };
  stCdAlmoxarife = chosen("CDALMOXARIFE");
  stCdLocalEstoq = chosen("CDLOCALESTOQ");
  stNrLoteEstq = chosen("NRLOTEESTQ");
  stNrSubLote = chosen("NRSUBLOTE");
}

void TfrmRetGeral::CheckAvailability() {
  if (cdsParamEstoque.FieldByName("IDESTONLINE").AsString() == "N") return;
  const double consumed = cdsRetGeralAgrup.FieldByName("QTRETIRADA").AsFloat();
  const srv::QuantityCheck check{.branch = medCdFilial.Text,
                                 .product = cdsRetGeralAgrup.FieldByName("CDPRODUTO").AsString(),
                                 .dayPlusOne = (depDataInic.GetDate() + 1.0).value,
                                 .quantity = consumed};
  const Variant answer = srv::Vd_Quantidade(netRetGeral, check, stCdAlmoxarife, stCdLocalEstoq,
                                            stNrLoteEstq, stNrSubLote);
  if (answer.IsFault()) throw EServerError(answer.FaultText());
  const std::string verdict = answer.ToString();
  if (verdict == "S") return;
  MensErro(msgPadrao.Msg(verdict == "N" ? "qt_irreg_prod" : verdict), true);
}

void TfrmRetGeral::CheckLotPosition() {
  {
    BusyScope busy(this, 1, msgPadrao.Msg("Verif_Prod"));
    getPosEstDia(medCdFilial.Text, cdsRetGeralAgrup.FieldByName("CDPRODUTO").AsString(),
                 depDataInic.GetDate() + 1.0, stCdAlmoxarife, stCdLocalEstoq, stNrLoteEstq,
                 stNrSubLote);
    if (boPosEstTexto)
      RejectPositionText();
    else
      cdsRetGeralAgrup.FieldByName("VRUNILANCTO")
          .SetAsFloat(cdsPosEstDia.FieldByName("VRCUSTPROD").AsFloat());
  }

  // The place and lot as this post will leave them on the line (the server's values,
  // without the blank that stands for an empty part), against what the other lines hold.
  const std::string location[] = {stCdAlmoxarife, stCdLocalEstoq, stNrLoteEstq, stNrSubLote};
  if (const std::optional<double> holder =
          retgeral::LineHolding(cdsRetGeralAgrupAux, cdsRetGeralAgrup, location);
      holder && *holder != cdsRetGeralAgrup.FieldByName("NRLINHA").AsFloat())
    MensErro(msgPadrao.Msg("LOTE_CAD"), true);
}

void TfrmRetGeral::KeepChosenLocation() {
  const std::string location[] = {stCdAlmoxarife, stCdLocalEstoq, stNrLoteEstq, stNrSubLote};
  PutLocation(cdsRetGeralAgrup, location);
  // After the line: should a write fail, the line in edit already holds the place the
  // confirmed distribution was saved at, and the next post finds it there.
  MoveDetailRows(location);
}

// The server sums its lines from the detail rows, so they move with their line, each
// written as it is posted; a refresh then shows the line at the place and lot it holds,
// at that lot's cost. Rows are picked before any moves: a moved row may leave the
// filter's view.
void TfrmRetGeral::MoveDetailRows(const std::string (&location)[4]) {
  if (cdsRetGeralAgrup.State() == TDataSetState::Insert) return;  // a new line has none
  std::vector<Bookmark> rows;
  {
    retgeral::FilterScope own(cdsRetGeral,
                              retgeral::OwnRowsFilter(cdsRetGeralAgrupAux, cdsRetGeralAgrup));
    for (cdsRetGeral.First(); !cdsRetGeral.Eof(); cdsRetGeral.Next())
      rows.push_back(cdsRetGeral.GetBookmark());
  }
  for (const Bookmark row : rows) {
    cdsRetGeral.GotoBookmark(row);
    cdsRetGeral.Edit();
    PutLocation(cdsRetGeral, location);
    if (cdsRetGeral.FieldByName("QTRETIRADA").AsFloat() > 0)
      cdsRetGeral.FieldByName("VRUNILANCTO")
          .SetAsFloat(cdsRetGeralAgrup.FieldByName("VRUNILANCTO").AsFloat());
    cdsRetGeral.Post();
  }
}

}  // namespace rg
