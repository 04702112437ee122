// Typing in the withdrawal grid: the key filters per column, the checks that run when
// a column is left, the two lookup buttons, the type column's drawing, and what a line
// gets when it starts being inserted or edited.
#include <algorithm>
#include <string_view>

#include "host/GridFunctions.h"
#include "host/HostLibrary.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "withdrawal/RetGeral.h"

namespace rg {
namespace {

constexpr std::string_view kProductColumn = "CDARVPROD";
constexpr std::string_view kTypeColumn = "CDTIPORETI";

bool IsOneOf(std::string_view field, std::initializer_list<std::string_view> fields) {
  return std::find(fields.begin(), fields.end(), field) != fields.end();
}

// Besides digits and separators, this admits backspace, tab and enter, which arrive as characters
// too and would otherwise be swallowed in the quantity columns.
bool PassesEveryColumn(char32_t key) {
  return (key >= U'0' && key <= U'9') || key == 8 || key == U'\t' || key == U'\r' || key == U',' ||
         key == U'.';
}

// The quantities a person types; the others are derived or come from the server.
bool IsTypedQuantity(std::string_view field) {
  return IsOneOf(field, {"QTEXTRARETI", "QTDEVOLVRETI", "QTRETIRADA"});
}

// Orders a set by other fields for a scope and puts its usual order back on every path.
class IndexScope {
 public:
  // The order to restore is given by the caller, not read from the set, so it must be the one the
  // rest of the screen relies on.
  IndexScope(TDataSet& set, std::string_view fields, std::string_view restore)
      : set_(set), restore_(restore) {
    set_.SetIndexFieldNames(fields);
  }
  ~IndexScope() {
    // The destructor may run while another exception is unwinding; a second one leaving it would
    // end the program.
    try {
      set_.SetIndexFieldNames(restore_);
    } catch (...) {
    }
  }
  // A copy would put the order back a second time, possibly in the middle of another scope.
  IndexScope(const IndexScope&) = delete;
  IndexScope& operator=(const IndexScope&) = delete;

 private:
  TDataSet& set_;
  std::string restore_;
};

}  // namespace

// The empty string matches none of the column names compared here, so without a current column the
// handlers skip their column-specific branches.
std::string TfrmRetGeral::CurrentColumn() const {
  const TColumn* column = dbgPadrao.SelectedColumn();
  return column != nullptr ? column->FieldName() : std::string();
}

bool TfrmRetGeral::LineInEditing() const {
  const TDataSetState state = cdsRetGeralAgrup.State();
  return state == TDataSetState::Edit || state == TDataSetState::Insert;
}

void TfrmRetGeral::PutLineInEditing() {
  if (!LineInEditing()) cdsRetGeralAgrup.Edit();
}

// The filters only ever clear the key, so one refused by an earlier test, or by the base class,
// cannot come back in a later one.
void TfrmRetGeral::dbgPadraoKeyPress(char32_t& key) {
  TfrmPadraoSortGrid::dbgPadraoKeyPress(key);
  if (key == 0) return;
  const std::string column = CurrentColumn();
  const bool productColumn = column == kProductColumn;

  if (!productColumn && !PassesEveryColumn(key)) key = 0;

  if (key != 0 && IsTypedQuantity(column) &&
      key == char32_t(GlobalFormatSettings().DecimalSeparator)) {
    // The separator needs a digit before it and is taken once: "12" may become "12,", but an empty
    // cell or "12,5" refuses it.
    const std::string text = GridText(dbgPadrao, column, false);
    if (text.empty() || text.find(GlobalFormatSettings().DecimalSeparator) != std::string::npos)
      key = 0;
  }

  // The product identifies the line, so it can be typed only while the line is being inserted.
  if (productColumn && cdsRetGeralAgrup.State() != TDataSetState::Insert) key = 0;
  if (IsOneOf(column, {"NMPRODUTO", "SGUNIDADE", "QTPREVISRETI", "VRUNILANCTO"})) key = 0;
}

void TfrmRetGeral::dbgPadraoKeyDown(int& key, ShiftState shift) {
  TfrmPadraoSortGrid::dbgPadraoKeyDown(key, shift);
  // Whatever the modifiers, so Ctrl+Delete does not delete the line from these columns.
  if (key == VK_DELETE && IsOneOf(CurrentColumn(), {"CDARVPROD", "NMPRODUTO", "SGUNIDADE",
                                                    "VRUNILANCTO", "QTPREVISRETI"}))
    key = 0;
}

void TfrmRetGeral::dbgPadraoColExit(TDBSortGrid&) {
  // The count first: before a successful load there is no line to read.
  if (cdsRetGeralAgrup.RecordCount() <= 0) return;
  // A line with consumption that is merely being browsed is left alone. One at zero goes on even
  // in browse, and may be put into editing below to fill its empty quantities.
  if (cdsRetGeralAgrup.FieldByName("QTRETIRADA").AsFloat() != 0 && !LineInEditing()) return;

  const std::string column = CurrentColumn();
  if (IsOneOf(column, {"QTPREVISRETI", "QTEXTRARETI", "QTDEVOLVRETI"})) {
    TField& planned = cdsRetGeralAgrup.FieldByName("QTPREVISRETI");
    if (cdsRetGeralAgrup.State() == TDataSetState::Insert && planned.IsNull())
      planned.SetAsFloat(0);
    for (const char* name : {"QTDEVOLVRETI", "QTEXTRARETI", "QTRETIRADA"}) {
      if (!cdsRetGeralAgrup.FieldByName(name).IsNull()) continue;
      // A field can be written only in an editing state, so the line enters it at the first empty
      // quantity and stays in browse when there is none.
      PutLineInEditing();
      cdsRetGeralAgrup.FieldByName(name).SetAsFloat(0);
    }
    Atl_QtPrevisRetiAgrup();
  } else if (column == "QTRETIRADA") {
    Vd_Consumida();
    // With locations in use, the place and lot are chosen while the line is posted, so the
    // position is not checked on leaving the column.
    if (!boUsaLocalizacao) Vd_QtdeEst();
  } else if (column == kTypeColumn) {
    if (LineInEditing()) Vd_TipoReti(true);
  } else if (column == kProductColumn) {
    Vd_ProdContEst();
    if (cdsRetGeralAgrup.State() == TDataSetState::Insert)
      Vd_Produto(GridText(dbgPadrao, kProductColumn, false));
  }
  // Runs whichever column was left, once that column's own checks have let the line through.
  Vd_QtdeDevolv();
}

// The lookup button that BeforeInsert puts on the product column is taken off again as soon as a
// column is entered outside an insertion.
void TfrmRetGeral::dbgPadraoColEnter(TDBSortGrid&) {
  if (boRateioManual && cdsRetGeralAgrup.State() != TDataSetState::Insert)
    dbgPadrao.ColumnByField(kProductColumn)->SetButtonStyle(TColumnButtonStyle::cbsAuto);
}

void TfrmRetGeral::dbgPadraoEditButtonClick(TDBSortGrid&) {
  const std::string column = CurrentColumn();
  if (column == kTypeColumn) {
    if (!Pesquisar(dtsTipoReti, msgPadrao.Msg("TipoReti") + "|" + msgPadrao.Msg("TipoReti_Empty"),
                   false, true))
      return;
    // Editing starts only after a choice was made, so a lookup that is closed without one leaves
    // the line untouched.
    if (cdsRetGeralAgrup.State() == TDataSetState::Browse) cdsRetGeralAgrup.Edit();
    // Name and code are written together because the cell is drawn with the name while the code is
    // the value kept; changing one alone would show a type the line does not have.
    cdsRetGeralAgrup.FieldByName("NMTIPORETI")
        .SetAsString(cdsTipoReti.FieldByName("NMTIPORETI").AsString());
    cdsRetGeralAgrup.FieldByName("CDTIPORETI")
        .SetAsString(cdsTipoReti.FieldByName("CDTIPORETI").AsString());
  } else if (column == kProductColumn) {
    qryPesqProduto.Close();
    qryPesqProduto.SetParam("P_CDNVPRODUTO", IntToStr(DBPictObj(0).GetTtNiveis()));
    qryPesqProduto.SetParam("P_CDPRODUTO", "");
    qryPesqProduto.SetParam("P_TCDPRODUTO", "T");
    qryPesqProduto.Open();
    if (!Pesquisar(dtsPesqProd, msgPadrao.Msg("Prod") + "|" + msgPadrao.Msg("Prod_Empty"), false,
                   true))
      return;
    const std::string picked = qryPesqProduto.FieldByName("CDARVPROD").AsString();
    // Insert fires BeforeInsert, which aborts when boRateioManual is off, so Vd_Produto is then
    // not reached.
    if (cdsRetGeralAgrup.State() == TDataSetState::Browse) cdsRetGeralAgrup.Insert();
    Vd_Produto(picked);
  }
}

void TfrmRetGeral::dbgPadraoDrawColumnCell(TDBSortGrid&, const CellInfo&, TColumn& column,
                                           CellState state, CellContent& content) {
  if (!SameText(column.FieldName(), kTypeColumn)) return;
  // Under the open editor the cell shows what is being typed, which is the code.
  if (state.editing) return;
  const std::string code = cdsRetGeralAgrup.FieldByName("CDTIPORETI").AsString();
  if (code.empty()) return;
  content.text = cdsRetGeralAgrup.FieldByName("NMTIPORETI").AsString();
  content.offsetX = 3;
  content.offsetY = 3;
}

void TfrmRetGeral::cdsRetGeralAgrupBeforeInsert(TDataSet&) {
  // Copied while the new row does not exist yet: NewRecord takes the last line number from this
  // copy.
  CopyGroupedLines();
  if (!boRateioManual) Abort();
  dbgPadrao.SetSelectedField(kProductColumn);
  dbgPadrao.ColumnByField(kProductColumn)->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
}

void TfrmRetGeral::cdsRetGeralAgrupNewRecord(TDataSet&) {
  if (cdsRetGeralAgrupAux.IsEmpty()) return;
  double last = 0;
  {
    // Last finds the highest number only in NRLINHA order; the inner block ends the scope, so the
    // product order is back before the number is written.
    IndexScope byLine(cdsRetGeralAgrupAux, "NRLINHA", "CDARVPROD");
    cdsRetGeralAgrupAux.Last();
    last = cdsRetGeralAgrupAux.FieldByName("NRLINHA").AsFloat();
  }
  cdsRetGeralAgrup.FieldByName("NRLINHA").SetAsFloat(last + 1);
}

void TfrmRetGeral::cdsRetGeralAgrupBeforeEdit(TDataSet&) {
  // Keeps the line as it was before the edit; Calc_Rateio uses this copy together with the edited
  // line to find the line's own detail rows.
  CopyGroupedLines();
}

}  // namespace rg
