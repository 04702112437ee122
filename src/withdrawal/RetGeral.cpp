// Screen PLA08000: its components, launch values, connections and close-time clean-up.
#include "withdrawal/RetGeral.h"

#include "host/GridFunctions.h"
#include "host/HostLibrary.h"
#include "host/Keys.h"
#include "layouts/Layout.h"
#include "server/RetGeralClient.h"
#include "withdrawal/Cli_pla08000.h"
#include "withdrawal/RetGeralTexts.h"

namespace rg {

// Prepares the form without opening a connection. FormCreate connects later, so the server names
// and BeforeConnect handlers have to be set by the end of this constructor.
TfrmRetGeral::TfrmRetGeral()
    : TfrmPadraoSortGrid("frmRetGeral"),
      mnuAutomatico(this, "mnuAutomatico", "R&etirada Automática", kMaintenanceMenu,
                    ShortCut('A', {.ctrl = true})) {
  Caption = "Retirada Geral";
  lblCodTela.Caption = "PLA08000";
  ClientWidth = 915;
  ClientHeight = 377;
  FixedSize = true;
  MinimizeIcon = false;
  // Must be filled before the form closes at the latest: DeletaConsPlan and DeletaLista take their
  // busy text from this catalogue.
  msgPadrao.Lines = retgeral::CatalogueLines();
  BuildRecordSets();
  BuildGrid();
  BuildControls();

  // netEstoque and netInfoProd name the same server object but remain two connections, each opened
  // on its own in FormCreate.
  netRetGeral.ServerName = "PLA08000.rdmRetGeral";
  netEstoque.ServerName = "Est00000.rdmEstoque";
  netInfoProd.ServerName = "Est00000.rdmEstoque";
  for (TNetConnection* net : {&netRetGeral, &netEstoque, &netInfoProd}) net->ThrowException = false;
  // These handlers, like those set in the Build methods, capture `this`, so the form must stay at
  // one address for as long as they are installed.
  netRetGeral.BeforeConnect = [this](TNetConnection& n) { netRetGeralBeforeConnect(n); };
  netInfoProd.BeforeConnect = [this](TNetConnection& n) { netInfoProdBeforeConnect(n); };
  netEstoque.BeforeConnect = [this](TNetConnection& n) { netEstoqueBeforeConnect(n); };
}

std::unique_ptr<TfrmRetGeral> TfrmRetGeral::New() {
  // The caller owns the result. CriaRetGeral passes it on to ownedInstance, and frmRetGeral is
  // only a plain pointer to it.
  return CreateForm<TfrmRetGeral>();
}

// The single list that BuildRecordSets and FindDataSet walk: a record set left out of it gets no
// layout and cannot be found by name.
std::vector<TDataSet*> TfrmRetGeral::AllDataSets() {
  return {&cdsRetGeralAgrup,     &cdsRetGeralAgrupAux, &cdsRetGeral,       &cdsRateioGeral,
          &cdsRatRetGeral,       &cdsTipoReti,         &cdsParametro,      &cdsParamEstoque,
          &cdsParamPlaneja,      &cdsPosEstDia,        &cdsVdRetDia,       &cdsServIrreg,
          &cdsVdPratoPratoGeral, &cdsVdQntReti,        &cdsAuxLocalizacao, &qryPesqProduto};
}

void TfrmRetGeral::BuildRecordSets() {
  // Layouts come before the handlers below are attached, so applying them cannot run this form's
  // record events.
  for (TDataSet* set : AllDataSets()) ApplyLayout(*set);

  const auto& sql = retgeral::ProductQueryTexts();
  qryPesqProduto.SQL = sql.generic;
  qryPesqProduto.SQL_ORACLE = sql.oracle;
  qryPesqProduto.SQL_MSSQL = sql.mssql;
  qryPesqProduto.SQL_IB = sql.interbase;

  dtsPadrao.SetDataSet(&cdsRetGeralAgrup);
  dtsTipoReti.SetDataSet(&cdsTipoReti);
  dtsPesqProd.SetDataSet(&qryPesqProduto);
  dtsTipoReti.OnStateChange = [this](TDataSource&) { dtsPadraoStateChange(); };

  cdsRetGeralAgrup.AfterOpen = [this](TDataSet& s) { cdsRetGeralAgrupAfterOpen(s); };
  cdsRetGeralAgrup.AfterScroll = [this](TDataSet& s) { cdsRetGeralAgrupAfterScroll(s); };
  cdsRetGeralAgrup.BeforeInsert = [this](TDataSet& s) { cdsRetGeralAgrupBeforeInsert(s); };
  cdsRetGeralAgrup.OnNewRecord = [this](TDataSet& s) { cdsRetGeralAgrupNewRecord(s); };
  cdsRetGeralAgrup.BeforeEdit = [this](TDataSet& s) { cdsRetGeralAgrupBeforeEdit(s); };
  cdsRetGeralAgrup.BeforePost = [this](TDataSet& s) { cdsRetGeralAgrupBeforePost(s); };
  cdsRetGeralAgrup.AfterPost = [this](TDataSet& s) { cdsRetGeralAgrupAfterPost(s); };
  cdsRetGeralAgrup.AfterCancel = [this](TDataSet& s) { cdsRetGeralAgrupAfterCancel(s); };
  cdsRetGeralAgrup.BeforeDelete = [this](TDataSet& s) { cdsRetGeralAgrupBeforeDelete(s); };
  cdsRetGeralAgrup.AfterDelete = [this](TDataSet& s) { cdsRetGeralAgrupAfterDelete(s); };
  // A refresh of the lines first sends what the detail rows still hold unsent.
  cdsRetGeralAgrup.BeforeRefresh = [this](TDataSet& s) { cdsRetGeralAfterPost(s); };
  cdsRetGeral.BeforePost = [this](TDataSet& s) { cdsRetGeralBeforePost(s); };
  // The same handler serves BeforeRefresh above, where it receives cdsRetGeralAgrup instead of
  // cdsRetGeral; it must not take its argument to be the detail set.
  cdsRetGeral.AfterPost = [this](TDataSet& s) { cdsRetGeralAfterPost(s); };
}

void TfrmRetGeral::BuildGrid() {
  TColumns& columns = dbgPadrao.Columns();
  columns.Add("CDARVPROD", 100);
  columns.Add("NMPRODUTO", 181);
  columns.Add("SGUNIDADE", 21);
  columns.Add("CDTIPORETI", 108).SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
  for (const char* field :
       {"QTPREVISRETI", "QTEXTRARETI", "QTDEVOLVRETI", "QTRETIRADA", "VRUNILANCTO"})
    columns.Add(field);
  TColumn& balance = columns.Add("VRSALDOEST");
  balance.SetReadOnly(true);
  balance.SetTitleAlignment(TAlignment::taRightJustify);
  // BuildGrid only prepares this column; it stays out of sight until something calls
  // SetVisible(true).
  balance.SetVisible(false);

  dbgPadrao.OnColEnter = [this](TDBSortGrid& g) { dbgPadraoColEnter(g); };
  dbgPadrao.OnColExit = [this](TDBSortGrid& g) { dbgPadraoColExit(g); };
  dbgPadrao.OnEditButtonClick = [this](TDBSortGrid& g) { dbgPadraoEditButtonClick(g); };
  dbgPadrao.OnDrawColumnCell = [this](TDBSortGrid& g, const CellInfo& cell, TColumn& column,
                                      CellState state, CellContent& content) {
    dbgPadraoDrawColumnCell(g, cell, column, state, content);
  };
}

void TfrmRetGeral::BuildControls() {
  medCdFilial.EditMask = ">aaaa;0; ";
  medCdFilial.MaxLength = 4;
  btpFilial.Title = "Filial";
  btpFilial.EmptyMessage = "Não há filial cadastrada.";
  btpFilial.Edit = &medCdFilial;
  // The list type is spelled out because the pointers have different types, from which a braced
  // list alone cannot deduce a common one.
  for (TControl* c :
       std::initializer_list<TControl*>{&medCdFilial, &btpFilial, &edtNmFilial, &depDataInic})
    c->Enabled = false;

  sbtImprimir.Enabled = false;
  mnuListagem.Enabled = false;
  mnuConfigImpressora.Enabled = false;
  // Button and menu item both run sbtAutomaticoClick, so they are disabled as a pair; enabling
  // just one would leave the two out of step.
  sbtAutomatico.Enabled = false;
  mnuAutomatico.Enabled = false;
  // The screen's own button stands left of print, help and close.
  PlaceBefore(sbtAutomatico, sbtImprimir);
  sbtAutomatico.OnClick = [this] { sbtAutomaticoClick(); };
  mnuAutomatico.OnClick = [this] { sbtAutomaticoClick(); };
}

// Values are read by position, 0 to 12, so the order in the caller's array is the contract: moving
// an entry there means moving it here. CriaRetGeral calls this after the form is built and before
// ShowModal, so the constructor cannot rely on any of these fields.
void TfrmRetGeral::StoreLaunchValues(const Variant& launch) {
  stCdFilial = launch[0].ToString();
  stIdConsPlan = launch[1].ToString();
  stIdLista = launch[2].ToString();
  stParam3 = launch[3].ToString();
  stParam4 = launch[4].ToString();
  // The date arrives as a number and is rebuilt as a TDateTime from it.
  dtRetirada = TDateTime(launch[5].ToDouble());
  vrParam6 = launch[6].ToDouble();
  boParam7 = launch[7].ToBool();
  vrParam8 = launch[8].ToDouble();
  boParam9 = launch[9].ToBool();
  boRateioManual = launch[10].ToBool();
  boParam11 = launch[11].ToBool();
  boParam12 = launch[12].ToBool();
}

// The base class sets itself up first, then the three connections open. Their handlers from the
// constructor supply Host and Port.
void TfrmRetGeral::FormCreate() {
  TfrmPadraoSortGrid::FormCreate();
  netRetGeral.SetConnected(true);
  netInfoProd.SetConnected(true);
  netEstoque.SetConnected(true);
}

void TfrmRetGeral::netRetGeralBeforeConnect(TNetConnection& sender) {
  // Read when the event fires, not when the form is built, so each connect uses the address
  // current at that moment. The two handlers below do the same.
  sender.Host = WebURL();
  sender.Port = WebPort();
}

void TfrmRetGeral::netInfoProdBeforeConnect(TNetConnection& sender) {
  sender.Host = WebURL();
  sender.Port = WebPort();
}

void TfrmRetGeral::netEstoqueBeforeConnect(TNetConnection& sender) {
  sender.Host = WebURL();
  sender.Port = WebPort();
}

void TfrmRetGeral::FormClose(TCloseAction& action) {
  TfrmPadraoSortGrid::FormClose(action);
  // Both deletes go through netRetGeral and so must come before it is disconnected. The plan goes
  // first because its call also passes stIdLista, the list that the second call removes.
  DeletaConsPlan();
  DeletaLista();
  netRetGeral.SetConnected(false);
  // Makes the next CriaRetGeral build a new form; while the flag is true it would show the
  // existing instance again.
  Cli_pla08000::boIdCriado = false;
}

void TfrmRetGeral::DeletaConsPlan() {
  // A launch without a plan id has nothing to delete, so no call is sent.
  if (stIdConsPlan.empty()) return;
  std::string answer;
  {
    // The inner block ends the busy state before MensErro can show its message.
    BusyScope busy(this, 1, msgPadrao.Msg("pro_DelConsPlan"));
    answer = srv::ProDelConsPlan(netRetGeral, stIdLista, stIdConsPlan).ToString();
  }
  // An empty answer means there is nothing to report; any other text is the message itself.
  if (!EmptyString(answer)) MensErro(answer, true);
}

void TfrmRetGeral::DeletaLista() {
  // Tested apart from the plan id, so a launch with only a list id still has its list deleted.
  if (stIdLista.empty()) return;
  std::string answer;
  {
    BusyScope busy(this, 1, msgPadrao.Msg("pro_DelConsPlan"));
    answer = srv::ProDelLista(netRetGeral, stIdLista).ToString();
  }
  if (!EmptyString(answer)) MensErro(answer, true);
}

// The name must match exactly, letter case included. Returns nullptr when no set has it, so
// callers must test the result; the set found still belongs to the form.
TDataSet* TfrmRetGeral::FindDataSet(std::string_view name) {
  for (TDataSet* set : AllDataSets())
    if (set->Name() == name) return set;
  return nullptr;
}

// Pairs each name with the value at the time of the call. The names are typed by hand, so a
// renamed or added member needs its entry changed here too. The last two come from Cli_pla08000,
// not from the form, and so are shared by all instances; boIdCriado reads false once FormClose has
// finished.
std::vector<std::pair<std::string, Variant>> TfrmRetGeral::StateFields() const {
  return {
      {"stCdFilial", stCdFilial},
      {"stIdConsPlan", stIdConsPlan},
      {"stIdLista", stIdLista},
      {"stParam3", stParam3},
      {"stParam4", stParam4},
      {"dtRetirada", dtRetirada},
      {"vrParam6", vrParam6},
      {"boParam7", boParam7},
      {"vrParam8", vrParam8},
      {"boParam9", boParam9},
      {"boRateioManual", boRateioManual},
      {"boParam11", boParam11},
      {"boParam12", boParam12},
      {"stProdContEst", stProdContEst},
      {"boRateioConfirmado", boRateioConfirmado},
      {"boUsaLocalizacao", boUsaLocalizacao},
      {"stCdAlmoxarife", stCdAlmoxarife},
      {"stCdLocalEstoq", stCdLocalEstoq},
      {"stNrLoteEstq", stNrLoteEstq},
      {"stNrSubLote", stNrSubLote},
      {"boIdCriado", Cli_pla08000::boIdCriado},
      {"stVariosLotes", Cli_pla08000::stVariosLotes},
  };
}

}  // namespace rg
