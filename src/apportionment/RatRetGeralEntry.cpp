// How a distribution row gets its service, dish type and dish: the checks against the
// server or the database, the lookups behind the code columns, the checks run when a
// code column is left, and what a row gets when it is inserted or edited.
#include "apportionment/RatRetGeral.h"
#include "host/GridFunctions.h"
#include "host/HostLibrary.h"
#include "host/Session.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/ScopeGuard.h"
#include "server/RetGeralClient.h"

namespace rg {
namespace {

constexpr const char* kService = "CDSERVCPLA";
constexpr const char* kDishType = "CDTIPOPRAT";
constexpr const char* kDish = "CDPRATO";

// Drops the day and time and keeps year and month, so 17 March becomes 1 March. The dish type
// calls to the server take this month start, while the dish calls take Day() itself.
TDateTime FirstDayOfMonth(TDateTime day) {
  const DateParts parts = DecodeDateTime(day);
  return EncodeDate(parts.year, parts.month, 1);
}

}  // namespace

// Reloads cdsVdPratoPrato for the service the row holds now. IdBloqAltPra reads from this set, so
// this has to run first, and again whenever the row's service may have changed.
void TfrmRatRetGeral::LoadPratoPrato() {
  const std::string service = cdsRatRetGeral.FieldByName(kService).AsString();
  cdsVdPratoPrato.SetData(srv::Vd_PratoPrato(Line().WithdrawalServer(), Branch(), service));
}

std::string TfrmRatRetGeral::IdBloqAltPra() const {
  return cdsVdPratoPrato.FieldByName("IDBLOQALTPRA").AsString();
}

// The code comes from the current record of the server's dish type list, not from the distribution
// row, so it follows whatever was last loaded into cdsTipoPrat.
std::string TfrmRatRetGeral::SelectedDishType() const {
  // The dish type may have come from the database, in which case the server's list was
  // never loaded.
  if (!cdsTipoPrat.Active()) return {};
  return cdsTipoPrat.FieldByName(kDishType).AsString();
}

// Checks a service code with the server and, once it passes, writes it into the row, opening an
// insert or edit when none is under way. An empty code is refused only when required is true;
// otherwise the row stays as it is. The lookups use the required form to make sure a service is
// there before they offer dish types or dishes.
void TfrmRatRetGeral::Vd_Servico(const std::string& typed, bool required) {
  // Whatever fails, the person is put back on the column to correct it.
  const ScopeFailure refocus([this] { FocusField(kService); });
  if (typed.empty()) {
    if (required) MensErro(msgPadrao.Msg("Serv_inf"), true);
    return;
  }
  // The length is tested on the text as typed, before Ajusta fits it to five characters. The steps
  // below rely on MensErro with true not returning.
  if (typed.size() > 5) {
    FocusField(kService);
    MensErro(msgPadrao.Msg("Serv_n_cad"), true);
  }
  std::string code = Ajusta(typed, 5);
  cdsServico.SetData(
      srv::getServicoCheck(Line().WithdrawalServer(), Branch(), code, Operador(), Day()));
  if (cdsServico.IsEmpty()) {
    FocusField(kService);
    MensErro(msgPadrao.Msg("Serv_n_cad"), true);
  }
  const std::string service = cdsServico.FieldByName("CDSERVFILI").AsString();
  const std::string name = cdsServico.FieldByName("NMSERVICO").AsString();
  const std::string byDish = cdsServico.FieldByName("IDUTRETIPRAT").AsString();
  // A service with "N" may appear in one row only. The search runs on cdsRatRetGeralAux, filled
  // before the new row existed, so the row does not find itself. With "S" the service may repeat,
  // and Vd_Prato checks service, dish type and dish together instead.
  if (byDish == "N" && cdsRatRetGeralAux.Locate(kService, Variant(service))) {
    FocusField(kService);
    MensErro(msgPadrao.Msg("Serv_Cad"), true);
  }
  // The fields can only be written in insert or edit state. An empty set has no record to edit, so
  // it gets a new one.
  if (cdsRatRetGeral.State() == TDataSetState::Browse) {
    if (cdsRatRetGeral.IsEmpty())
      cdsRatRetGeral.Insert();
    else
      cdsRatRetGeral.Edit();
  }
  cdsRatRetGeral.FieldByName(kService).SetAsString(service);
  cdsRatRetGeral.FieldByName("NMSERVICO").SetAsString(name);
  cdsRatRetGeral.FieldByName("CDNMSERVICO").SetAsString(service + " - " + name);
  cdsRatRetGeral.FieldByName("IDRATEIO").SetAsString("S");
  // Kept for the grid: while a row is being inserted, this flag decides whether the dish type and
  // dish columns take keys, show their lookup buttons and are checked when left.
  boUsaPrato = byDish == "S";
}

// Looks the dish type up in one of two sources and copies its code and name into the row. Unlike
// Vd_Servico it does not open an edit, so the row must already be in insert or edit state, with
// its service filled in.
void TfrmRatRetGeral::Vd_TipoPrat(const std::string& typed, bool required) {
  // Whatever fails, the person is put back on the column to correct it.
  const ScopeFailure refocus([this] { FocusField(kDishType); });
  if (typed.empty()) {
    if (required) MensErro(msgPadrao.Msg("TpPrat_inf"), true);
    return;
  }
  LoadPratoPrato();
  std::string code = Ajusta(typed, 2);
  TDataSet* found = nullptr;
  // With "S" only the dish types the server gives for this service and month count; otherwise the
  // database query decides. Both results carry CDTIPOPRAT and NMTIPOPRAT, so the code after the
  // branch reads either one through found.
  if (IdBloqAltPra() == "S") {
    double firstDay = FirstDayOfMonth(Day()).value;
    const std::string service = cdsRatRetGeral.FieldByName(kService).AsString();
    cdsTipoPrat.SetData(
        srv::Vd_TipoPratoCheck(Line().WithdrawalServer(), Branch(), service, firstDay, code));
    found = &cdsTipoPrat;
  } else {
    qryTipoPrat.Close();
    // The same query serves check and lookup: here P_CDTIPOPRAT carries the code, while
    // PickDishType leaves it empty and passes "T" in P_TCDTIPOPRAT.
    qryTipoPrat.SetParam("P_CDTIPOPRAT", code);
    qryTipoPrat.SetParam("P_TCDTIPOPRAT", "");
    qryTipoPrat.Open();
    found = &qryTipoPrat;
  }
  if (found->IsEmpty()) {
    FocusField(kDishType);
    // The grid draws NMTIPOPRAT in this column once the row has a dish type code, so the refused
    // text is put there; CDTIPOPRAT itself is left unchanged.
    cdsRatRetGeral.FieldByName("NMTIPOPRAT").SetAsString(code);
    MensErro(msgPadrao.Msg("TpPrat_n_cad"), true);
  }
  cdsRatRetGeral.FieldByName(kDishType).SetAsString(found->FieldByName(kDishType).AsString());
  cdsRatRetGeral.FieldByName("NMTIPOPRAT").SetAsString(found->FieldByName("NMTIPOPRAT").AsString());
}

// Works like Vd_TipoPrat, with one more check for a repeated dish. The service and dish type must
// already be in the row, because the server call and the duplicate search depend on them.
void TfrmRatRetGeral::Vd_Prato(const std::string& typed, bool required) {
  // Whatever fails, the person is put back on the column to correct it.
  const ScopeFailure refocus([this] { FocusField(kDish); });
  if (typed.empty()) {
    if (required) MensErro(msgPadrao.Msg("Prato_Inf"), true);
    return;
  }
  LoadPratoPrato();
  TDataSet* found = nullptr;
  if (IdBloqAltPra() == "S") {
    std::string code = typed;
    const std::string service = cdsRatRetGeral.FieldByName(kService).AsString();
    // The dish type passed here is the one in cdsTipoPrat, which stays empty if the server's list
    // was never loaded.
    cdsPrato.SetData(srv::Vd_PratoCheck(Line().WithdrawalServer(), Branch(), service, Day(),
                                        SelectedDishType(), code));
    found = &cdsPrato;
  } else {
    qryValidaPrato.Close();
    qryValidaPrato.SetParam("P_CDPRATO", typed);
    qryValidaPrato.SetParam("P_CDFILAUXPRAT", Branch());
    qryValidaPrato.SetParam("P_NIVEL", DishLevels());
    qryValidaPrato.Open();
    found = &qryValidaPrato;
  }
  if (found->IsEmpty()) {
    cdsRatRetGeral.FieldByName("NMPRATO").SetAsString("");
    MensErro(msgPadrao.Msg("Prato_n_cad"), true);
  }
  const std::string dish = found->FieldByName(kDish).AsString();
  // A dish counts as repeated only when service, dish type and dish all match an earlier row, so
  // the same dish may stand under another service or another type. The row's own code is written
  // after this test, so a refused dish never reaches CDPRATO.
  const VariantArray key = {cdsRatRetGeral.FieldByName(kService).Value(),
                            cdsRatRetGeral.FieldByName(kDishType).Value(), Variant(dish)};
  if (cdsRatRetGeralAux.Locate("CDSERVCPLA;CDTIPOPRAT;CDPRATO", VarArrayOf(key))) {
    FocusField(kDish);
    cdsRatRetGeral.FieldByName("NMPRATO").SetAsString(typed);
    MensErro(msgPadrao.Msg("Prato_Cad"), true);
  }
  cdsRatRetGeral.FieldByName(kDish).SetAsString(dish);
  // Has to be stored together with the dish: it is one of the eight key fields by which the close
  // step finds the matching row of the withdrawal screen.
  cdsRatRetGeral.FieldByName("CDFILAUXPRAT")
      .SetAsString(found->FieldByName("CDFILAUXPRAT").AsString());
  cdsRatRetGeral.FieldByName("NMPRATO").SetAsString(found->FieldByName("NMPRATO").AsString());
}

void TfrmRatRetGeral::dbgPadraoEditButtonClick(TDBSortGrid&) {
  // Read once up front, because a failed check during a lookup moves the grid to another column.
  const std::string column = CurrentColumn();
  if (column == kService) PickService();
  // Runs after PickService so that it loads the settings of the service just chosen, and before
  // the other two lookups, which branch on them.
  LoadPratoPrato();
  if (column == kDishType) PickDishType();
  if (column == kDish) PickDish();
}

void TfrmRatRetGeral::PickService() {
  cdsServico.SetData(srv::getServicoList(Line().WithdrawalServer(), Branch(), Operador(), Day()));
  // The chosen code goes through the same check as a typed one, so a lookup cannot bring in a
  // service that typing would refuse.
  if (Pesquisar(dtsServico, msgPadrao.Msg("Serv") + "|" + msgPadrao.Msg("Serv_Empty"), false, true))
    Vd_Servico(cdsServico.FieldByName("CDSERVFILI").AsString(), false);
}

void TfrmRatRetGeral::PickDishType() {
  // Checks the row's service again, which stops the lookup when there is none and sets boUsaPrato
  // anew.
  Vd_Servico(cdsRatRetGeral.FieldByName(kService).AsString(), true);
  const std::string title = msgPadrao.Msg("TpPrat") + "|" + msgPadrao.Msg("TpPrat_Empty");
  if (IdBloqAltPra() == "N") {
    qryTipoPrat.Close();
    qryTipoPrat.SetParam("P_CDTIPOPRAT", "");
    qryTipoPrat.SetParam("P_TCDTIPOPRAT", "T");
    qryTipoPrat.Open();
    if (Pesquisar(dtsTipoPrat, title, false, true))
      Vd_TipoPrat(qryTipoPrat.FieldByName(kDishType).AsString(), false);
    return;
  }
  double firstDay = FirstDayOfMonth(Day()).value;
  const std::string service = cdsRatRetGeral.FieldByName(kService).AsString();
  cdsTipoPrat.SetData(
      srv::Vd_TipoPratoList(Line().WithdrawalServer(), Branch(), service, firstDay));
  if (Pesquisar(dtsTipoPratSrv, title, false, true))
    Vd_TipoPrat(cdsTipoPrat.FieldByName(kDishType).AsString(), false);
}

void TfrmRatRetGeral::PickDish() {
  Vd_Servico(cdsRatRetGeral.FieldByName(kService).AsString(), true);
  // Besides requiring a dish type, this loads cdsTipoPrat when the server's list applies, and
  // SelectedDishType reads that set for the dish list below. The service check must come first,
  // since the dish type check uses the row's service.
  Vd_TipoPrat(cdsRatRetGeral.FieldByName(kDishType).AsString(), true);
  const std::string title = msgPadrao.Msg("Prato") + "|" + msgPadrao.Msg("Prato_Empty");
  if (IdBloqAltPra() == "N") {
    qryPrato.Close();
    qryPrato.SetParam("P_CDFILIAL", Branch());
    qryPrato.SetParam("P_NIVEL", DishLevels());
    qryPrato.Open();
    if (Pesquisar(dtsPrato, title, false, true))
      Vd_Prato(qryPrato.FieldByName(kDish).AsString(), false);
    return;
  }
  const std::string service = cdsRatRetGeral.FieldByName(kService).AsString();
  cdsPrato.SetData(
      srv::Vd_PratoList(Line().WithdrawalServer(), Branch(), service, Day(), SelectedDishType()));
  if (Pesquisar(dtsPratoSrv, title, false, true))
    Vd_Prato(cdsPrato.FieldByName(kDish).AsString(), false);
}

void TfrmRatRetGeral::dbgPadraoColExit(TDBSortGrid&) {
  const std::string column = CurrentColumn();
  // Codes are checked only on a row being inserted. They are passed as not required, so the person
  // can leave an empty code column without a message.
  if (Inserting()) {
    if (column == kService)
      Vd_Servico(GridText(dbgPadrao, kService, false), false);
    else if (column == kDishType && boUsaPrato)
      Vd_TipoPrat(GridText(dbgPadrao, kDishType, false), false);
    else if (column == kDish && boUsaPrato)
      Vd_Prato(GridText(dbgPadrao, kDish, false), false);
  }
  // Runs whichever column is left. A quantity becomes 0 only if both the grid text and the field
  // are empty, so a typed "12" that has not yet reached the field is not overwritten. In browse
  // state nothing is written.
  for (const char* field : {"QTRETIRADA", "QTPREVISRETI"}) {
    TField& quantity = cdsRatRetGeral.FieldByName(field);
    if (GridText(dbgPadrao, field, false).empty() && quantity.IsNull() && !Browsing())
      quantity.SetAsFloat(0);
  }
}

void TfrmRatRetGeral::cdsRatRetGeralBeforeInsert(TDataSet&) {
  // Taken before the new row exists, so the duplicate checks compare it with the other rows only.
  // This replaces what the set held on opening, which is why FormActivate reads the header values
  // beforehand.
  cdsRatRetGeralAux.AssignData(cdsRatRetGeral);
  dbgPadrao.SetSelectedField(kService);
  // Set here because dbgPadraoColEnter, while inserting, sets only the dish type and dish buttons.
  SetButton(kService, true);
  stOperacao = "INS";
}

void TfrmRatRetGeral::cdsRatRetGeralAfterInsert(TDataSet&) {
  {
    // The inner block ends the busy state as soon as the server has answered.
    BusyScope busy(Host().MainForm, 1);
    cdsNrRetGerMax.SetData(srv::GetNrRetGeral(Line().WithdrawalServer(), Branch(), Day()));
  }
  cdsNrRetGerMax.MergeChangeLog();
  std::string highest = cdsNrRetGerMax.FieldByName("NRRETGERAL").AsString();
  // With no number yet for this branch and day, counting starts from zero and the first row gets
  // 1. A highest number of "0000000041" gives 42, which Ajusta fits to ten characters.
  if (highest.empty()) highest = "0000000000";
  cdsRatRetGeral.FieldByName("NRRETGERAL").SetAsString(Ajusta(IntToStr(StrToInt(highest) + 1), 10));
  if (boNovoRateio) FillNewRowFromAux();
}

// Copies through Value, so dates and numbers keep their type and nulls stay null. The two
// quantities of the row itself start at 0, while QTPREVITOTAL and QTRETITOTAL are the totals of
// the whole line and are carried over.
void TfrmRatRetGeral::FillNewRowFromAux() {
  TDataSet& row = cdsRatRetGeral;
  auto copy = [&](const char* field) {
    row.FieldByName(field).SetValue(cdsRatRetGeralAux.FieldByName(field).Value());
  };
  for (const char* field :
       {"CDARVPROD", "NMPRODUTO", "SGUNIDADE", "CDTIPORETI", "NMTIPORETI", "CDPRODUTO"})
    copy(field);
  row.FieldByName("QTPREVISRETI").SetAsFloat(0);
  copy("QTEXTRARETI");
  copy("QTDEVOLVRETI");
  row.FieldByName("QTRETIRADA").SetAsFloat(0);
  for (const char* field : {"VRUNILANCTO", "CDFILICPLA", "DTCONSPLAN"}) copy(field);
  row.FieldByName("IDRATEIO").SetAsString("S");
  for (const char* field :
       {"QTPREVITOTAL", "QTRETITOTAL", "CDALMOXARIFE", "CDLOCALESTOQ", "NRLOTEESTQ", "NRSUBLOTE"})
    copy(field);
}

void TfrmRatRetGeral::cdsRatRetGeralBeforeEdit(TDataSet&) {
  stOperacao = "UPD";
}

}  // namespace rg
