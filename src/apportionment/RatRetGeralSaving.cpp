// Apportioning the consumed quantity over the marked rows, posting, deleting, confirming
// and cancelling rows, and the two operations the close step runs before handing the
// result back. New rows reach the server as they are first posted, deletions at once,
// changed quantities only in the close step.
#include "apportionment/RatRetGeral.h"
#include "host/GridFunctions.h"
#include "host/HostLibrary.h"
#include "host/Session.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "server/RetGeralClient.h"

namespace rg {
namespace {

constexpr const char* kWithdrawn = "QTRETIRADA";
constexpr const char* kMark = "IDRATEIO";

// Totals are compared as the person reads them: five decimals, through text.
double Fix5(double value) {
  return StrToFloat(FormatFloat("###0.00000", value));
}

std::string QuotedStr(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// Freezes a set's display for a walk over its rows and releases it on every path; the
// walk may release it earlier, before it reports.
class FrozenDisplay {
 public:
  explicit FrozenDisplay(TDataSet& set) : set_(set) { set_.DisableControls(); }
  ~FrozenDisplay() { Release(); }
  FrozenDisplay(const FrozenDisplay&) = delete;
  FrozenDisplay& operator=(const FrozenDisplay&) = delete;
  void Release() {
    if (frozen_) set_.EnableControls();
    frozen_ = false;
  }

 private:
  TDataSet& set_;
  bool frozen_ = true;
};

}  // namespace

void TfrmRatRetGeral::sbtRateioClick() {
  TDataSet& rows = cdsRatRetGeral;
  const double consumed = vrQtConsumida;
  dbgPadrao.UpdateData();
  double total = 0, marked = 0;
  bool anyMarked = false;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const double quantity = rows.FieldByName(kWithdrawn).AsFloat();
    total += quantity;
    if (rows.FieldByName(kMark).AsString() == "S") {
      marked += quantity;
      anyMarked = true;
    }
  }
  if (!anyMarked) MensErro(msgPadrao.Msg("N_Serv_rat"), true);
  if (marked == 0) MensErro(msgPadrao.Msg("Nece_Prod_reti"), true);
  const std::string rule = Line().ApportionmentRule();
  if (Fix5(total) > Fix5(consumed) && rule == "1") MensErro(msgPadrao.Msg("QtRet>Cons"), true);
  if (Fix5(total) == Fix5(rows.FieldByName("QTRETITOTAL").AsFloat()))
    MensErro(msgPadrao.Msg("N_qt_reti"), true);

  const double difference = consumed - total;
  double remainder = difference;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    if (rows.FieldByName(kMark).AsString() != "S") continue;
    const double old = rows.FieldByName(kWithdrawn).AsFloat();
    const double share = old * 100 / marked;
    if (Browsing()) rows.Edit();
    const double part = RoundDec(share * difference / 100, 5);
    rows.FieldByName(kWithdrawn).SetAsFloat(RoundDec(old, 5) + part);
    remainder -= part;
    rows.Post();
  }
  // The rounding remainder lands on the last row in service order, marked or not.
  if (!rows.IsEmpty() && remainder != 0) {
    rows.Edit();
    TField& withdrawn = rows.FieldByName(kWithdrawn);
    withdrawn.SetAsFloat(RoundDec(withdrawn.AsFloat() + remainder, 5));
    rows.Post();
  }
  rows.First();
}

void TfrmRatRetGeral::cdsRatRetGeralBeforePost(TDataSet&) {
  TField& withdrawn = cdsRatRetGeral.FieldByName(kWithdrawn);
  if (GridText(dbgPadrao, kWithdrawn, false).empty() && withdrawn.IsNull()) withdrawn.SetAsFloat(0);
  if (!Inserting()) return;
  Vd_Servico(cdsRatRetGeral.FieldByName("CDSERVCPLA").AsString(), true);
  if (boUsaPrato) {
    Vd_TipoPrat(cdsRatRetGeral.FieldByName("CDTIPOPRAT").AsString(), true);
    Vd_Prato(cdsRatRetGeral.FieldByName("CDPRATO").AsString(), true);
  }
  FillFromHeaderValues();
  // Sent while the row is still new: a refused insertion keeps it in insert with what
  // was typed, so the next confirm sends it again instead of another row's edit.
  if (stOperacao == "INS") {
    SendRow("INS", cdsRatRetGeral);
    insertedThisOpening_.push_back(cdsRatRetGeral.FieldByName("NRRETGERAL").AsString());
    stOperacao.clear();
  }
}

void TfrmRatRetGeral::FillFromHeaderValues() {
  TDataSet& row = cdsRatRetGeral;
  auto text = [&row](const char* field, const std::string& value) {
    row.FieldByName(field).SetAsString(value);
  };
  auto number = [&row](const char* field, double value) {
    row.FieldByName(field).SetAsFloat(value);
  };
  text("CDARVPROD", stCdArvProd);
  text("NMPRODUTO", stNmProduto);
  text("SGUNIDADE", stSgUnidade);
  text("CDTIPORETI", stCdTipoReti);
  text("NMTIPORETI", stNmTipoReti);
  text("CDPRODUTO", stCdProduto);
  number("QTEXTRARETI", row.FieldByName(kWithdrawn).AsFloat());
  number("QTDEVOLVRETI", 0);
  number("VRUNILANCTO", vrUniLancto);
  text("CDFILICPLA", stCdFiliCpla);
  row.FieldByName("DTCONSPLAN").SetAsDateTime(dtConsPlan);
  text("NRCONSPLAN", "");
  number("QTPREVITOTAL", vrQtPreviTotal);
  number("QTRETITOTAL", vrQtRetiTotal);
  text("CDALMOXARIFE", stCdAlmoxarife);
  text("CDLOCALESTOQ", stCdLocalEstoq);
  text("NRLOTEESTQ", stNrLoteEstq);
  text("NRSUBLOTE", stNrSubLote);
}

void TfrmRatRetGeral::cdsRatRetGeralAfterPost(TDataSet&) {
  RemoveLookupButtons();
  boNovoRateio = false;
  if (boFechando) {
    cdsRatRetGeralAux.AssignData(cdsRatRetGeral);
    // Only the row the close step is saving is sent; a post that is not one of its own
    // (a row still in edit when the close was asked for) is sent again by it anyway.
    if (cdsRatRetGeralAux.Locate("NRRETGERAL", Variant(stNrRetGeralAtual)))
      SendRow("UPD", cdsRatRetGeralAux);
    stOperacao.clear();
  }
}

void TfrmRatRetGeral::SendRow(const std::string& operation, const TDataSet& row) {
  auto text = [&row](const char* field) { return row.FieldByName(field).AsString(); };
  auto number = [&row](const char* field) { return Variant(row.FieldByName(field).AsFloat()); };
  const bool deletion = operation == "DEL";
  const bool insertion = operation == "INS";
  srv::RetGeralWrite write{
      .operation = operation,
      .nrRetGeral = text("NRRETGERAL"),
      .cdFiliCpla = text("CDFILICPLA"),
      .dtConsPlan = Variant(row.FieldByName("DTCONSPLAN").AsDateTime()),
      .cdProduto = text("CDPRODUTO"),
      .qtPrevisReti = deletion || insertion ? Variant(0) : number("QTPREVISRETI"),
      .qtExtraReti = deletion ? Variant(0) : number("QTEXTRARETI"),
      .qtDevolvReti = deletion || insertion ? Variant(0) : number("QTDEVOLVRETI"),
      .vrUniLancto = deletion ? Variant(0) : number("VRUNILANCTO"),
      .qtRetirada = deletion ? Variant(0) : number(kWithdrawn),
      .program = "DIH08002",
  };
  if (!deletion) {
    write.cdServCpla = text("CDSERVCPLA");
    write.cdTipoPrat = text("CDTIPOPRAT");
    write.cdPrato = text("CDPRATO");
    write.cdFilAuxPrat = text("CDFILAUXPRAT");
    write.cdTipoReti = Line().LineWithdrawalType();
    write.cdAlmoxarife = text("CDALMOXARIFE");
    write.cdLocalEstoq = text("CDLOCALESTOQ");
    write.nrLoteEstq = text("NRLOTEESTQ");
    write.nrSubLote = text("NRSUBLOTE");
  }
  SendWrite(write);
}

void TfrmRatRetGeral::SendWrite(const srv::RetGeralWrite& write) {
  Variant answer;
  {
    BusyScope busy(Host().MainForm, 1);
    answer = srv::SetRetGeral(Line().WithdrawalServer(), write);
  }
  CheckResultServ(answer, true, 0);
  cdsRatRetGeral.MergeChangeLog();
}

void TfrmRatRetGeral::RemoveUnconfirmedRows() {
  while (!insertedThisOpening_.empty()) {
    // An inserted row took the screen's branch, day and product, and those cannot be
    // changed on it, so the number alone names it.
    SendWrite(srv::RetGeralDeletion(insertedThisOpening_.front(), stCdFiliCpla, Variant(dtConsPlan),
                                    stCdProduto, "DIH08002"));
    insertedThisOpening_.erase(insertedThisOpening_.begin());
  }
}

void TfrmRatRetGeral::sbtConfirmarClick() {
  if (Browsing()) return;
  // What is still in the cell editor belongs to the row being confirmed.
  dbgPadrao.UpdateData();
  cdsRatRetGeral.Post();
}

void TfrmRatRetGeral::sbtCancelarClick() {
  if (msgMensagensPadroes.ShowMsg("Canc", MsgDlgType::Confirmation, mbYes | mbNo) != mrYes) return;
  if (!Browsing()) {
    dbgPadrao.DiscardEditor();
    cdsRatRetGeral.Cancel();
    RemoveLookupButtons();
  }
  HabilitaBotoes();
}

void TfrmRatRetGeral::cdsRatRetGeralAfterCancel(TDataSet&) {
  stOperacao.clear();
  SetButton("CDSERVCPLA", false);
}

void TfrmRatRetGeral::sbtExcluirClick() {
  if (cdsRatRetGeral.RecordCount() <= 1) MensErro(msgPadrao.Msg("Del_Bloq"), true);
  LoadPratoPrato();
  if (IdBloqAltPra() == "S") MensErro(msgPadrao.Msg("DEL_IDPRATPRAT"), true);
  TfrmPadraoSortGrid::sbtExcluirClick();
}

void TfrmRatRetGeral::cdsRatRetGeralBeforeDelete(TDataSet&) {
  stNrRetGeralExcl = cdsRatRetGeral.FieldByName("NRRETGERAL").AsString();
  SendRow("DEL", cdsRatRetGeral);
  std::erase(insertedThisOpening_, stNrRetGeralExcl);
}

void TfrmRatRetGeral::cdsRatRetGeralAfterDelete(TDataSet&) {
  cdsRatRetGeralAux.AssignData(cdsRatRetGeral);
  TDataSet& stored = Line().ApportionmentRows();
  if (stored.Active()) {
    if (!stored.IsEmpty()) {
      stored.SetFiltered(false);
      stored.SetFilter("NRRETGERAL = " + QuotedStr(stNrRetGeralExcl));
      stored.SetFiltered(true);
    }
    if (!stored.IsEmpty()) stored.Delete();
    stored.SetFiltered(false);
  }
  stNrRetGeralExcl.clear();
}

void TfrmRatRetGeral::Vd_Quantidades() {
  TDataSet& rows = cdsRatRetGeral;
  const int recNo = rows.RecNo();
  FrozenDisplay frozen(rows);
  dbgPadrao.UpdateData();
  double total = 0;
  for (rows.First(); !rows.Eof(); rows.Next()) total += rows.FieldByName(kWithdrawn).AsFloat();
  const double target = Fix5(rows.FieldByName("QTRETITOTAL").AsFloat());
  const char* refusal = Fix5(total) > target   ? "ret_maior_cons"
                        : Fix5(total) < target ? "ret_menor_cons"
                                               : nullptr;
  if (refusal != nullptr) {
    rows.Cancel();
    rows.SetRecNo(recNo);
    frozen.Release();
    MensErro(msgPadrao.Msg(refusal), true);
  }
}

void TfrmRatRetGeral::AtualizaExtraDevolv() {
  TDataSet& rows = cdsRatRetGeral;
  const int recNo = rows.RecNo();
  FrozenDisplay frozen(rows);
  rows.First();
  while (!rows.Eof()) {
    stNrRetGeralAtual = rows.FieldByName("NRRETGERAL").AsString();
    const double d =
        rows.FieldByName(kWithdrawn).AsFloat() - rows.FieldByName("QTPREVISRETI").AsFloat();
    if (Browsing()) rows.Edit();
    rows.FieldByName("QTEXTRARETI").SetAsFloat(d > 0 ? d : 0);
    rows.FieldByName("QTDEVOLVRETI").SetAsFloat(d < 0 ? -d : 0);
    // Moving posts the row, and the post sends it.
    rows.Next();
  }
  rows.SetRecNo(recNo);
}

}  // namespace rg
