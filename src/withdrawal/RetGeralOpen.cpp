// Opening screen PLA08000: the initial load, the refresh, and the delete button rule.
#include <utility>
#include <vector>

#include "host/GridFunctions.h"
#include "host/HostLibrary.h"
#include "host/Session.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "server/Answers.h"
#include "server/RetGeralClient.h"
#include "withdrawal/Cli_pla08000.h"
#include "withdrawal/RetGeral.h"
#include "withdrawal/RetGeralSets.h"

namespace rg {
namespace {

// Status keys that mean the planning parameters are incomplete: nothing is loaded.
constexpr const char* kAbandoningKeys[] = {"TP_CONSFIXO", "PRATO_CONSFIXO", "TP_CONSPER",
                                           "PRATO_CONSPER"};
// With this status the day is still loaded, but without cdsParametro. At 13 characters it is long
// enough for RequestDayForecast to show its message as well.
constexpr const char* kNoDefaultType = "TIPORETI_NCAD";

}  // namespace

// The load runs once. boIdCriado is raised last, so a load that throws is tried again at the next
// activation. The forecast comes before the branch settings because those set a mask on the loaded
// lines and ask the server about the current one.
void TfrmRetGeral::FormActivate() {
  HostUi().Repaint(*this);
  if (Cli_pla08000::boIdCriado) return;
  Variant answer = RequestDayForecast();
  LoadDayForecast(answer);
  LoadBranchSettings();
  Cli_pla08000::boIdCriado = true;
}

Variant TfrmRetGeral::RequestDayForecast() {
  Variant answer;
  {
    BusyScope busy(Host().MainForm, 1);
    answer =
        CheckResultServ(srv::MontaPrevReti(netRetGeral, stCdFilial, stIdLista, dtRetirada,
                                           Operador(), vrParam8, stParam4, FiliProc(), stIdConsPlan,
                                           stParam3, boParam9, boParam11, boParam12),
                        true, 0);
    // A plain string in place of the array is raised as an error, with that string as its text.
    if (VarIsStr(answer)) throw Exception(answer.ToString());
  }
  srv::ExpectArray(answer, 6, "MontaPrevReti");
  const std::string status = answer[2].ToString();
  // The keys are compared before the length test, which would not catch them all: TP_CONSPER has
  // exactly 10 characters and would pass as if there were nothing to report.
  for (const char* key : kAbandoningKeys)
    if (status == key) MensErro(msgPadrao.Msg(key), true);
  if (status.size() > 10) MensErro(msgPadrao.Msg(status), false);
  return answer;
}

// Works in two passes: every packet to be loaded is checked against its set, and then each is
// released into it. Element 2 is the status text and is not loaded. The packets leave the answer,
// so the caller cannot read them from it afterwards.
void TfrmRetGeral::LoadDayForecast(Variant& answer) {
  const bool loadsParameters = answer[2].ToString() != kNoDefaultType;
  std::vector<std::pair<TDataSet*, size_t>> loads = {
      {&cdsRetGeral, 0}, {&cdsRetGeralAgrup, 1}, {&cdsTipoReti, 3}, {&cdsRateioGeral, 5}};
  if (loadsParameters) loads.emplace_back(&cdsParametro, 4);
  for (const auto& [set, element] : loads) {
    srv::ExpectPacketElement(answer, element, "MontaPrevReti");
    retgeral::ExpectLoadable(*set, answer[element]);
  }
  // Each packet is handed over to its set, so a large day is not held twice.
  unsentDetailRows_.clear();
  cdsRetGeral.SetData(answer.ReleaseElement(0));
  cdsRetGeralAgrup.SetData(answer.ReleaseElement(1));
  CopyGroupedLines();
  cdsTipoReti.SetData(answer.ReleaseElement(3));
  if (loadsParameters) cdsParametro.SetData(answer.ReleaseElement(4));

  retgeral::EmptyOrCreate(cdsRateioGeral);
  cdsRateioGeral.SetData(answer.ReleaseElement(5));
}

// The branch code goes into medCdFilial first, because the calls below read it from there.
void TfrmRetGeral::LoadBranchSettings() {
  medCdFilial.Text = stCdFilial;
  edtNmFilial.Text = ValidaFilial(medCdFilial.Text, Operador(), false);
  depDataInic.SetDate(dtRetirada);
  cdsRetGeralAgrup.FieldByName("CDARVPROD").EditMask = DBPict(0);
  qryPesqProduto.FieldByName("CDARVPROD").EditMask = DBPict(0);

  cdsParamEstoque.SetData(srv::GetParamEstoque(netEstoque, medCdFilial.Text));
  UpdateDeleteButton();
  // Lowered before the question, so a failed call does not leave an earlier branch's setting in
  // force.
  boUsaLocalizacao = false;
  boUsaLocalizacao =
      CheckResultServ(srv::UsaLocalizacao(netRetGeral, medCdFilial.Text), true, 0).ToBool();
  cdsParamPlaneja.SetData(
      CheckResultServ(srv::GetParamPlaneja(netRetGeral, medCdFilial.Text), true, 0));

  // A filled CDFILIPADRAO makes IDEXIBESALDOESTPADR decide whether VRSALDOEST is shown; a blank
  // one leaves it to IDEXIBESALDOESTRETI. The column is only switched on here, so any flag other
  // than S leaves it as it was.
  const bool byDefaultBranch = !EmptyString(cdsParamPlaneja.FieldByName("CDFILIPADRAO").AsString());
  const char* flag = byDefaultBranch ? "IDEXIBESALDOESTPADR" : "IDEXIBESALDOESTRETI";
  if (cdsParamPlaneja.FieldByName(flag).AsString() == "S")
    dbgPadrao.Columns()[IndiceCol(dbgPadrao, "VRSALDOEST")].SetVisible(true);
}

// The line is unlocked when QTIDBLOQALTPRA is zero or less: "0" gives true, "2" gives false. The
// answer is kept with the line's bookmark so that DeleteAllowed can use it without another call.
bool TfrmRetGeral::Vd_PratoPratoGeral() {
  // Until this line's answer is in, no earlier answer speaks for it.
  lockAnswer_.reset();
  const Bookmark line = cdsRetGeralAgrup.GetBookmark();
  const std::string product = cdsRetGeralAgrup.FieldByName("CDPRODUTO").AsString();
  const Variant answer = srv::Vd_PratoPratoGeral(netRetGeral, stCdFilial, product, dtRetirada);
  retgeral::EmptyOrCreate(cdsVdPratoPratoGeral);
  cdsVdPratoPratoGeral.SetData(answer);
  const bool unlocked =
      StrToInt(cdsVdPratoPratoGeral.FieldByName("QTIDBLOQALTPRA").AsString()) <= 0;
  lockAnswer_ = LockAnswer{line, unlocked};
  return unlocked;
}

bool TfrmRetGeral::DeleteMayAsk() const {
  return !LineInEditing() && cdsRetGeralAgrup.Active() && !cdsRetGeralAgrup.IsEmpty() &&
         boRateioManual;
}

// Asks nothing of the server: with no stored answer, or one for another line, the result is false.
bool TfrmRetGeral::DeleteAllowed() const {
  return DeleteMayAsk() && lockAnswer_ && lockAnswer_->line == cdsRetGeralAgrup.GetBookmark() &&
         lockAnswer_->unlocked;
}

void TfrmRetGeral::UpdateDeleteButton() {
  // Disabled while the server is asked, so a failed call leaves nothing to delete with.
  sbtExcluir.Enabled = false;
  mnuExcluir.Enabled = false;
  // The server is asked only if the local conditions hold. This also runs on each scroll of the
  // grid set, so they spare a call per line when deletion is ruled out anyway.
  sbtExcluir.Enabled = DeleteMayAsk() && Vd_PratoPratoGeral();
  mnuExcluir.Enabled = sbtExcluir.Enabled;
}

// Unlike UpdateDeleteButton, it reuses an answer already held for the current line and calls the
// server only when there is none.
void TfrmRetGeral::EnsureDeleteButton() {
  const bool answered = lockAnswer_ && lockAnswer_->line == cdsRetGeralAgrup.GetBookmark();
  if (DeleteMayAsk() && !answered) {
    UpdateDeleteButton();
    return;
  }
  sbtExcluir.Enabled = DeleteAllowed();
  mnuExcluir.Enabled = sbtExcluir.Enabled;
}

// CheckLotPosition and MoveDetailRows compare lines through this copy, because walking the grid's
// own set would move it off the line being posted. It has to be renewed whenever the lines change.
void TfrmRetGeral::CopyGroupedLines() {
  cdsRetGeralAgrupAux.AssignData(cdsRetGeralAgrup);
}

void TfrmRetGeral::sbtVerificarClick() {
  Atualiza_Grid();
  EnsureDeleteButton();
}

// The packets sit differently from the opening answer: the apportionment rows are element 2 here
// and element 5 there.
void TfrmRetGeral::Atualiza_Grid() {
  BusyScope busy(Host().MainForm, 1);
  Variant answer = CheckResultServ(srv::GetRetGeral(netRetGeral, stCdFilial, stIdConsPlan,
                                                    stIdLista, dtRetirada, stParam3, boParam9),
                                   true, 0);
  // Nothing is given up before the whole answer is known to load: a failed refresh
  // leaves the day as the person had it, apportionment rows included.
  const std::pair<TDataSet*, size_t> loads[] = {
      {&cdsRetGeral, 0}, {&cdsRetGeralAgrup, 1}, {&cdsRateioGeral, 2}};
  for (const auto& [set, element] : loads) {
    srv::ExpectPacketElement(answer, element, "GetRetGeral");
    retgeral::ExpectLoadable(*set, answer[element]);
  }
  unsentDetailRows_.clear();
  cdsRetGeral.SetData(answer.ReleaseElement(0));
  cdsRetGeralAgrup.SetData(answer.ReleaseElement(1));
  CopyGroupedLines();
  cdsRateioGeral.Close();
  retgeral::EmptyOrCreate(cdsRateioGeral);
  cdsRateioGeral.SetData(answer.ReleaseElement(2));
}

void TfrmRetGeral::cdsRetGeralAgrupAfterOpen(TDataSet&) {
  CopyGroupedLines();
}

void TfrmRetGeral::cdsRetGeralAgrupAfterScroll(TDataSet&) {
  UpdateDeleteButton();
}

}  // namespace rg
