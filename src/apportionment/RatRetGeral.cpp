// Screen PLA08002: its components, record sets, grid and what it shows of itself.
#include "apportionment/RatRetGeral.h"

#include "apportionment/Cli_pla08002.h"
#include "apportionment/RatRetGeralTexts.h"
#include "host/HostLibrary.h"
#include "host/Keys.h"
#include "layouts/Layout.h"
#include "platform/Errors.h"
#include "platform/Format.h"

namespace rg {
namespace {

// The grid's set shares its component name with the withdrawal screen's hand-over set,
// which has two fields more; its layout is registered under this screen's code.
constexpr const char* kGridLayout = "PLA08002.cdsRatRetGeral";

// Turns a missing layout into EDatabaseError, so callers get a reference they need not check.
const Layout& RequireLayout(const char* name) {
  const Layout* layout = FindLayout(name);
  if (layout == nullptr) throw EDatabaseError(std::string("No field layout named ") + name);
  return *layout;
}

}  // namespace

// Building the form loads no rows and ties it to no product line; both arrive with ReceiveLine,
// which has to run before each showing.
TfrmRatRetGeral::TfrmRatRetGeral()
    : TfrmPadraoSortGrid("frmRatRetGeral"),
      mnuRateio(this, "mnuRateio", "&Rateio", kMaintenanceMenu, ShortCut('R', {.ctrl = true})) {
  Caption = "Rateio da Retirada Geral";
  lblCodTela.Caption = "PLA08002";
  msgPadrao.Lines = ratretgeral::CatalogueLines();
  BuildRecordSets();
  BuildGrid();
  BuildControls();
}

std::unique_ptr<TfrmRatRetGeral> TfrmRatRetGeral::New() {
  return CreateForm<TfrmRatRetGeral>();
}

// Keeps a pointer to the caller's line, not a copy, so the line must outlive the showing. The
// packet goes into cdsRatRetGeralAux; the grid's own set, cdsRatRetGeral, is not filled here.
void TfrmRatRetGeral::ReceiveLine(WithdrawalLine& line, const Variant& packet, bool novoRateio) {
  line_ = &line;
  cdsRatRetGeralAux.SetData(packet);
  boNovoRateio = novoRateio;
  // The same instance serves several openings, so what the previous one recorded has to go.
  insertedThisOpening_.clear();
}

WithdrawalLine& TfrmRatRetGeral::Line() const {
  // ReceiveLine runs before every showing, and only a showing reaches the line.
  return *line_;
}

// The one list behind both the layouts in BuildRecordSets and the lookup in FindDataSet: a record
// set left out of it gets no layout there and cannot be found by name.
std::vector<TDataSet*> TfrmRatRetGeral::AllDataSets() {
  return {&cdsRatRetGeral,  &cdsRatRetGeralAux, &cdsServico,  &cdsTipoPrat, &cdsPrato,
          &cdsVdPratoPrato, &cdsNrRetGerMax,    &qryTipoPrat, &qryPrato,    &qryValidaPrato};
}

void TfrmRatRetGeral::BuildRecordSets() {
  ApplyLayout(cdsRatRetGeral, RequireLayout(kGridLayout));
  // The grid's set is skipped because it already has its layout by explicit name; this call passes
  // no name, and the set's component name is shared with another screen's.
  for (TDataSet* set : AllDataSets())
    if (set != &cdsRatRetGeral) ApplyLayout(*set);

  qryTipoPrat.SQL = ratretgeral::DishTypeQueryText();
  qryPrato.SQL = ratretgeral::DishListQueryText();
  qryValidaPrato.SQL = ratretgeral::DishCheckQueryText();
  // All the dialect slots get the same text, so each of the three queries must keep to SQL that
  // every one of those databases accepts.
  for (TADOIBQuery* query : {&qryTipoPrat, &qryPrato, &qryValidaPrato})
    query->SQL_ORACLE = query->SQL_MSSQL = query->SQL_IB = query->SQL;

  dtsPadrao.SetDataSet(&cdsRatRetGeral);
  dtsServico.SetDataSet(&cdsServico);
  dtsTipoPratSrv.SetDataSet(&cdsTipoPrat);
  dtsPratoSrv.SetDataSet(&cdsPrato);
  // Unlike dtsTipoPratSrv and dtsPratoSrv, which read the client sets, these two read the queries.
  dtsTipoPrat.SetDataSet(&qryTipoPrat);
  dtsPrato.SetDataSet(&qryPrato);

  TClientDataSet& rows = cdsRatRetGeral;
  // The handlers capture this, so they hold only while the form stays at its address.
  rows.BeforeInsert = [this](TDataSet& s) { cdsRatRetGeralBeforeInsert(s); };
  rows.AfterInsert = [this](TDataSet& s) { cdsRatRetGeralAfterInsert(s); };
  rows.BeforeEdit = [this](TDataSet& s) { cdsRatRetGeralBeforeEdit(s); };
  rows.BeforePost = [this](TDataSet& s) { cdsRatRetGeralBeforePost(s); };
  rows.AfterPost = [this](TDataSet& s) { cdsRatRetGeralAfterPost(s); };
  rows.BeforeDelete = [this](TDataSet& s) { cdsRatRetGeralBeforeDelete(s); };
  rows.AfterDelete = [this](TDataSet& s) { cdsRatRetGeralAfterDelete(s); };
  rows.AfterCancel = [this](TDataSet& s) { cdsRatRetGeralAfterCancel(s); };
}

void TfrmRatRetGeral::BuildGrid() {
  // The field name ties a column to the record set and is what CurrentColumn returns and
  // FocusField takes; the title is only for show and can change freely.
  struct GridColumn {
    const char* field;
    const char* title;
    int width;
  };
  static constexpr GridColumn kColumns[] = {
      {"CDSERVCPLA", "Serviço", 172},
      {"CDTIPOPRAT", "Tipo de Prato", 106},
      {"CDPRATO", "Prato", 204},
      {"QTPREVISRETI", "Qtde. Prevista", 78},
      {"QTRETIRADA", "Qtde. Retirada", 80},
      {"IDRATEIO", "Rateio", 51},
  };
  for (const GridColumn& column : kColumns)
    dbgPadrao.Columns().Add(column.field, column.width).SetTitle(column.title);

  dbgPadrao.OnColEnter = [this](TDBSortGrid& g) { dbgPadraoColEnter(g); };
  dbgPadrao.OnColExit = [this](TDBSortGrid& g) { dbgPadraoColExit(g); };
  dbgPadrao.OnEditButtonClick = [this](TDBSortGrid& g) { dbgPadraoEditButtonClick(g); };
  dbgPadrao.OnDblClick = [this](TDBSortGrid& g) { dbgPadraoDblClick(g); };
  dbgPadrao.OnTitleClick = [this](TDBSortGrid& g, TColumn& c) { dbgPadraoTitleClick(g, c); };
  dbgPadrao.OnDrawColumnCell = [this](TDBSortGrid& g, const CellInfo& cell, TColumn& column,
                                      CellState state, CellContent& content) {
    dbgPadraoDrawColumnCell(g, cell, column, state, content);
  };
}

void TfrmRatRetGeral::BuildControls() {
  // In Delphi's mask notation: up to four letters or digits, none of them required, turned to
  // upper case.
  medCdFilial.EditMask = ">aaaa;0; ";
  medCdFilial.MaxLength = 4;
  // The header boxes are closed to typing, so their contents come from code. Branch and Day read
  // two of them back, which makes them a source of values as well as a display.
  for (TControl* control : std::initializer_list<TControl*>{
           &medCdFilial, &btpFilial, &edtNmFilial, &depDataInic, &btpProduto, &btpUnidade,
           &edtProduto, &edtNmProduto, &edtUnidade, &edtTipo, &edtValUnit, &edtPrevista, &edtExtra,
           &edtDevolvida, &edtConsumida})
    control->Enabled = false;

  // The button and the menu item run the same handler and both start disabled; whatever enables
  // one must enable the other, or the two will disagree.
  sbtRateio.Enabled = false;
  mnuRateio.Enabled = false;
  sbtRateio.OnClick = [this] { sbtRateioClick(); };
  mnuRateio.OnClick = [this] { sbtRateioClick(); };
}

// Compares the whole component name and answers null when no set has it, so the caller must check.
TDataSet* TfrmRatRetGeral::FindDataSet(std::string_view name) {
  for (TDataSet* set : AllDataSets())
    if (set->Name() == name) return set;
  return nullptr;
}

// Pairs each name with its value at the moment of the call. The names are plain strings, so
// renaming a member does not change its key. boIdCriado comes from the unit's global, not from the
// form.
std::vector<std::pair<std::string, Variant>> TfrmRatRetGeral::StateFields() const {
  return {
      {"boNovoRateio", boNovoRateio},
      {"boUsaPrato", boUsaPrato},
      {"boFechando", boFechando},
      {"stOperacao", stOperacao},
      {"stNrRetGeralAtual", stNrRetGeralAtual},
      {"stNrRetGeralExcl", stNrRetGeralExcl},
      {"vrQtConsumida", vrQtConsumida},
      {"stCdArvProd", stCdArvProd},
      {"stNmProduto", stNmProduto},
      {"stSgUnidade", stSgUnidade},
      {"stCdTipoReti", stCdTipoReti},
      {"stNmTipoReti", stNmTipoReti},
      {"stCdProduto", stCdProduto},
      {"stCdFiliCpla", stCdFiliCpla},
      {"stCdAlmoxarife", stCdAlmoxarife},
      {"stCdLocalEstoq", stCdLocalEstoq},
      {"stNrLoteEstq", stNrLoteEstq},
      {"stNrSubLote", stNrSubLote},
      {"vrUniLancto", vrUniLancto},
      {"vrQtPreviTotal", vrQtPreviTotal},
      {"vrQtRetiTotal", vrQtRetiTotal},
      {"dtConsPlan", dtConsPlan},
      {"boIdCriado", Cli_pla08002::boIdCriado},
  };
}

// Answers the field name, not the title, and an empty string when no column is selected.
std::string TfrmRatRetGeral::CurrentColumn() const {
  const TColumn* column = dbgPadrao.SelectedColumn();
  return column != nullptr ? column->FieldName() : std::string();
}

bool TfrmRatRetGeral::Inserting() const {
  return cdsRatRetGeral.State() == TDataSetState::Insert;
}

// Every state but Edit and Insert counts, not just a set standing on a row.
bool TfrmRatRetGeral::Browsing() const {
  const TDataSetState state = cdsRatRetGeral.State();
  return state != TDataSetState::Edit && state != TDataSetState::Insert;
}

// An Exception the grid raises ends here, so the caller is not told whether the selection moved;
// exceptions of other types still pass through.
void TfrmRatRetGeral::FocusField(std::string_view field) {
  try {
    dbgPadrao.SetSelectedField(field);
  } catch (const Exception&) {
  }
}

std::string TfrmRatRetGeral::Branch() const {
  return medCdFilial.Text;
}

TDateTime TfrmRatRetGeral::Day() const {
  return depDataInic.GetDate();
}

// Asks DBPictObj(1) again on each call and gives the number as decimal text, so 3 comes back as
// "3".
std::string TfrmRatRetGeral::DishLevels() const {
  return IntToStr(DBPictObj(1).GetTtNiveis());
}

}  // namespace rg
