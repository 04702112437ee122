// The apportionment grid as the person types into it: which cells take which keys, the
// apportionment mark, the lookup buttons of the code columns and what the cells show.
#include <algorithm>
#include <initializer_list>

#include "apportionment/RatRetGeral.h"
#include "host/GridFunctions.h"
#include "platform/Errors.h"
#include "platform/Format.h"

namespace rg {
namespace {

constexpr std::string_view kService = "CDSERVCPLA";
constexpr std::string_view kDishType = "CDTIPOPRAT";
constexpr std::string_view kDish = "CDPRATO";
constexpr std::string_view kMark = "IDRATEIO";
constexpr std::string_view kForecast = "QTPREVISRETI";
constexpr std::string_view kWithdrawn = "QTRETIRADA";

bool IsCodeColumn(std::string_view field) {
  return field == kService || field == kDishType || field == kDish;
}

// Code 8 is Backspace. Comma and point both pass here; the quantity column puts its own limit on
// the decimal separator later, in dbgPadraoKeyPress.
bool PassesAnyColumn(char32_t key) {
  return key == 8 || key == U'\t' || key == U'\r' || key == U',' || key == U'.' ||
         (key >= U'0' && key <= U'9');
}

}  // namespace

void TfrmRatRetGeral::SetButton(std::string_view field, bool shown) {
  dbgPadrao.ColumnByField(field)->SetButtonStyle(shown ? TColumnButtonStyle::cbsEllipsis
                                                       : TColumnButtonStyle::cbsAuto);
}

void TfrmRatRetGeral::RemoveLookupButtons() {
  for (std::string_view field : {kService, kDishType, kDish}) SetButton(field, false);
}

void TfrmRatRetGeral::dbgPadraoColEnter(TDBSortGrid&) {
  if (!Inserting()) {
    RemoveLookupButtons();
  } else {
    // Both buttons follow boUsaPrato, so they appear only after a service that works by dish has
    // been accepted. The service button is left as cdsRatRetGeralBeforeInsert set it.
    SetButton(kDishType, boUsaPrato);
    SetButton(kDish, boUsaPrato);
  }
  const std::string column = CurrentColumn();
  // Read-only stops the cell editor, not the mark itself, which still changes through ToggleMark
  // on a space or a double click.
  dbgPadrao.ReadOnly = column == kMark || column == kForecast;
}

void TfrmRatRetGeral::ToggleMark() {
  if (cdsRatRetGeral.State() == TDataSetState::Browse) cdsRatRetGeral.Edit();
  TField& mark = cdsRatRetGeral.FieldByName(kMark);
  // Only "N" turns into "S"; any other value, an empty one included, becomes "N".
  mark.SetAsString(mark.AsString() == "N" ? "S" : "N");
}

// Filters keys by column, setting key to 0 to swallow one. The order matters: the mark and
// forecast columns are settled first, then the code columns, and only a key that survives may
// change the mark of a saved row.
void TfrmRatRetGeral::dbgPadraoKeyPress(char32_t& key) {
  const std::string column = CurrentColumn();
  if (column == kMark) {
    if (key == U' ') ToggleMark();
    return;
  }
  if (column == kForecast) {
    key = 0;
    return;
  }

  if (column == kService && !Inserting()) key = 0;
  // Dish type and dish need both a row being inserted and a service that works by dish. Otherwise
  // every key is swallowed here, Tab and Enter included.
  if ((column == kDishType || column == kDish) && !(Inserting() && boUsaPrato)) key = 0;
  if (key == 0) return;
  // Letters pass only in the service and dish type columns; an "A" typed in CDPRATO or QTRETIRADA
  // is dropped.
  if (!PassesAnyColumn(key) && column != kService && column != kDishType) {
    key = 0;
    return;
  }
  // Typing over the quantity of a saved, marked row takes it out of the apportionment.
  if (key != U'\t' && !Inserting() && cdsRatRetGeral.FieldByName(kMark).AsString() == "S") {
    if (cdsRatRetGeral.State() == TDataSetState::Browse) cdsRatRetGeral.Edit();
    cdsRatRetGeral.FieldByName(kMark).SetAsString("N");
  }

  const char separator = GlobalFormatSettings().DecimalSeparator;
  // The separator is taken once and never first. With a comma as separator, "12" accepts it, while
  // an empty cell or "1,5" does not.
  if (column == kWithdrawn && key == char32_t(separator)) {
    const std::string text = GridText(dbgPadrao, kWithdrawn, false);
    if (text.empty() || text.find(separator) != std::string::npos) key = 0;
  }
}

void TfrmRatRetGeral::dbgPadraoKeyDown(int& key, ShiftState shift) {
  // The base class goes first and may change key, so the test below works on what it leaves.
  // Delete and Backspace are then dropped in the three code columns.
  TfrmPadraoSortGrid::dbgPadraoKeyDown(key, shift);
  if ((key == VK_DELETE || key == VK_BACK) && IsCodeColumn(CurrentColumn())) key = 0;
}

void TfrmRatRetGeral::dbgPadraoDblClick(TDBSortGrid&) {
  if (CurrentColumn() == kMark) ToggleMark();
}

void TfrmRatRetGeral::dbgPadraoTitleClick(TDBSortGrid&, TColumn&) {
  // Abort raises the silent exception, so whatever would follow this handler for a title click
  // does not run.
  Abort();
}

// Takes its values from the current record of cdsRatRetGeral, so that record must be the row being
// drawn.
void TfrmRatRetGeral::dbgPadraoDrawColumnCell(TDBSortGrid&, const CellInfo&, TColumn& column,
                                              CellState state, CellContent& content) {
  const std::string& field = column.FieldName();
  if (field == kMark) {
    if (cdsRatRetGeral.IsEmpty()) return;
    content.text.clear();
    content.picture = cdsRatRetGeral.FieldByName(kMark).AsString() == "S" ? CellPicture::Checked
                                                                          : CellPicture::Unchecked;
    content.offsetX = 5;
    content.offsetY = 0;
    return;
  }
  if (!IsCodeColumn(field)) return;
  const std::string code = cdsRatRetGeral.FieldByName(field).AsString();
  if (code.empty()) return;
  // Under the open editor the cell shows what is being typed, which is the code.
  if (state.editing) return;
  // The service shows code and name, such as "00012 - Lunch", while dish type and dish show the
  // name alone.
  if (field == kService)
    content.text = code + " - " + cdsRatRetGeral.FieldByName("NMSERVICO").AsString();
  else if (field == kDishType)
    content.text = cdsRatRetGeral.FieldByName("NMTIPOPRAT").AsString();
  else
    content.text = cdsRatRetGeral.FieldByName("NMPRATO").AsString();
  content.offsetX = 3;
  content.offsetY = 3;
}

}  // namespace rg
