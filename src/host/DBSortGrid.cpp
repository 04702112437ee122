#include "host/DBSortGrid.h"

#include <algorithm>

#include "host/HostTexts.h"
#include "platform/Text.h"

namespace rg {
namespace {

// Average character width of the grid's font plus the cell padding; the desktop may
// scale it, the ratio between columns is what matters.
constexpr int kCharWidth = 7;
constexpr int kCellPadding = 4;

int DefaultCharacters(const TField* field) {
  if (field == nullptr) return 10;
  if (field->DisplayWidth > 0) return field->DisplayWidth;
  const bool text =
      field->DataType() == FieldType::String || field->DataType() == FieldType::FixedString;
  return text && field->Size() > 0 ? field->Size() : 10;
}

// Clears a flag on every way out, so an exception cannot leave the grid believing a
// column exit or an editor write is still under way.
struct FlagScope {
  bool& flag;
  explicit FlagScope(bool& f) : flag(f) { flag = true; }
  ~FlagScope() { flag = false; }
};

}  // namespace

TColumn::TColumn(TDBSortGrid& grid, std::string fieldName, int width)
    : grid_(grid), fieldName_(std::move(fieldName)), width_(width) {}

TField* TColumn::Field() const {
  TDataSet* set = grid_.DataSet();
  return set != nullptr ? set->FindField(fieldName_) : nullptr;
}

int TColumn::Index() const {
  return grid_.Columns().IndexOf(this);
}

std::string TColumn::Title() const {
  if (!title_.empty()) return title_;
  if (const TField* field = Field()) return field->Caption();
  return fieldName_;
}

int TColumn::Width() const {
  return width_ > 0 ? width_ : DefaultCharacters(Field()) * kCharWidth + kCellPadding;
}

void TColumn::SetTitle(std::string title) {
  if (title == title_) return;
  title_ = std::move(title);
  Changed();
}

void TColumn::SetWidth(int width) {
  if (width == width_) return;
  width_ = width;
  Changed();
}

void TColumn::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Changed();
}

void TColumn::SetReadOnly(bool readOnly) {
  if (readOnly == readOnly_) return;
  readOnly_ = readOnly;
  Changed();
}

void TColumn::SetTitleAlignment(TAlignment alignment) {
  if (alignment == titleAlignment_) return;
  titleAlignment_ = alignment;
  Changed();
}

void TColumn::SetButtonStyle(TColumnButtonStyle style) {
  if (style == buttonStyle_) return;
  buttonStyle_ = style;
  Changed();
}

void TColumn::Changed() {
  grid_.ColumnAttributesChanged(*this);
}

TColumn& TColumns::operator[](int index) const {
  if (index < 0 || index >= Count()) {
    RaiseInternalError("Grid column index " + std::to_string(index) + " out of range");
  }
  return *columns_[size_t(index)];
}

TColumn& TColumns::Add(std::string fieldName, int width) {
  grid_.ColumnsAboutToChange();
  columns_.push_back(std::make_unique<TColumn>(grid_, std::move(fieldName), width));
  grid_.ColumnsChanged();
  return *columns_.back();
}

void TColumns::Clear() {
  grid_.ColumnsAboutToChange();
  columns_.clear();
  grid_.ColumnsChanged();
}

int TColumns::IndexOf(const TColumn* column) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].get() == column) return int(i);
  }
  return -1;
}

TDBSortGrid::TDBSortGrid(TForm* owner, std::string name) : TControl(owner, std::move(name)) {}

TDBSortGrid::~TDBSortGrid() {
  if (source_ != nullptr) source_->RemoveListener(this);
}

void TDBSortGrid::SetDataSource(TDataSource* source) {
  if (source == source_) return;
  CloseEditor();
  // Titles and widths come from the fields, so a view rebuilds its columns.
  ColumnsAboutToChange();
  if (source_ != nullptr) source_->RemoveListener(this);
  source_ = source;
  if (source_ != nullptr) source_->AddListener(this);
  ColumnsChanged();
}

TDataSet* TDBSortGrid::DataSet() const {
  return source_ != nullptr ? source_->DataSet() : nullptr;
}

TColumn* TDBSortGrid::ColumnByField(std::string_view field) const {
  for (const auto& column : columns_) {
    if (SameText(column->FieldName(), field)) return column.get();
  }
  return nullptr;
}

void TDBSortGrid::SetSelectedIndex(int index) {
  columns_[index];  // range check
  MoveToColumn(index);
}

TColumn* TDBSortGrid::SelectedColumn() const {
  return selected_ >= 0 && selected_ < columns_.Count() ? &columns_[selected_] : nullptr;
}

TField* TDBSortGrid::SelectedField() const {
  const TColumn* column = SelectedColumn();
  return column != nullptr ? column->Field() : nullptr;
}

void TDBSortGrid::SetSelectedField(std::string_view field) {
  const TColumn* column = ColumnByField(field);
  if (column == nullptr) {
    RaiseInternalError("No column of grid " + Name() + " shows field '" + std::string(field) + "'");
  }
  MoveToColumn(column->Index());
}

int TDBSortGrid::RowCount() const {
  const TDataSet* set = DataSet();
  return set != nullptr && set->Active() ? set->RecordCount() : 0;
}

int TDBSortGrid::Row() const {
  const TDataSet* set = DataSet();
  return set != nullptr && set->Active() ? set->RecNo() : 0;
}

void TDBSortGrid::MoveToColumn(int index) {
  if (index == selected_) return;
  if (inColExit_) {
    // The exit handler moves the focus itself (a check putting the person back on the
    // field at fault): that move replaces the one under way, and the column being left
    // does not run its exit a second time.
    movedDuringExit_ = true;
    EnterColumn(index);
    return;
  }
  UpdateData();
  movedDuringExit_ = false;
  {
    FlagScope exiting(inColExit_);
    if (OnColExit) OnColExit(*this);
  }
  if (movedDuringExit_) return;
  EnterColumn(index);
}

void TDBSortGrid::EnterColumn(int index) {
  CloseEditor();
  selected_ = index;
  Notify([this](GridObserver& o) { o.CurrentColumnChanged(*this); });
  if (OnColEnter) OnColEnter(*this);
}

int TDBSortGrid::NextVisibleColumn(int from, int step) const {
  for (int i = from + step; i >= 0 && i < columns_.Count(); i += step) {
    if (columns_[i].Visible()) return i;
  }
  return -1;
}

bool TDBSortGrid::CanEditCell() const {
  if (ReadOnly || !Enabled) return false;
  const TDataSet* set = DataSet();
  const TColumn* column = SelectedColumn();
  const TField* field = SelectedField();
  return set != nullptr && set->Active() && column != nullptr && !column->ReadOnly() &&
         field != nullptr && !field->ReadOnly;
}

void TDBSortGrid::ShowEditor() {
  if (editorOpen_ || !CanEditCell()) return;
  editorOpen_ = true;
  editorModified_ = false;
  editorText_ = SelectedField()->EditText();
  Notify([this](GridObserver& o) { o.EditorOpened(*this); });
}

void TDBSortGrid::UpdateData() {
  if (!editorOpen_ || !editorModified_) return;
  TField* field = SelectedField();
  if (field == nullptr) return;
  FlagScope writing(writingEditor_);
  field->SetText(editorText_);
  editorModified_ = false;
}

void TDBSortGrid::HideEditor() {
  UpdateData();
  CloseEditor();
}

void TDBSortGrid::DiscardEditor() {
  CloseEditor();
}

void TDBSortGrid::SetEditorText(std::string text) {
  editorText_ = std::move(text);
  editorModified_ = true;
  Notify([this](GridObserver& o) { o.EditorTextChanged(*this); });
}

void TDBSortGrid::CloseEditor() {
  replacePending_ = false;
  if (!editorOpen_) return;
  editorOpen_ = false;
  editorModified_ = false;
  editorText_.clear();
  Notify([this](GridObserver& o) { o.EditorClosed(*this); });
}

CellContent TDBSortGrid::DrawCell(int row, int column) {
  TColumn& shown = columns_[column];
  TDataSet* set = DataSet();
  if (row < 1 || row > RowCount()) {
    RaiseInternalError("Row " + std::to_string(row) + " is not in grid " + Name());
  }
  CellState state;
  state.selected = row == set->RecNo();
  state.focused = state.selected && column == selected_;
  state.editing = state.focused && editorOpen_;

  // The screen's handler reads the row's fields the ordinary way; the scope points
  // those reads at the row being drawn without moving the cursor.
  DisplayRowScope scope(*set, row);
  CellContent content;
  if (state.editing) {
    content.text = editorText_;
  } else if (const TField* field = shown.Field()) {
    content.text = field->DisplayText();
  }
  if (OnDrawColumnCell) OnDrawColumnCell(*this, CellInfo{row, column}, shown, state, content);
  return content;
}

void TDBSortGrid::AddObserver(GridObserver* observer) {
  observers_.push_back(observer);
}

void TDBSortGrid::RemoveObserver(GridObserver* observer) {
  std::erase(observers_, observer);
}

template <typename Call>
void TDBSortGrid::Notify(Call call) {
  // A copy, so an observer may detach itself while it is told.
  const std::vector<GridObserver*> observers = observers_;
  for (GridObserver* observer : observers) call(*observer);
}

void TDBSortGrid::ColumnsAboutToChange() {
  Notify([this](GridObserver& o) { o.ColumnsAboutToChange(*this); });
}

void TDBSortGrid::ColumnsChanged() {
  Notify([this](GridObserver& o) { o.ColumnsChanged(*this); });
  if (selected_ >= 0 && selected_ < columns_.Count()) return;
  // No exit or enter here: there was no column to leave.
  CloseEditor();
  const int first = NextVisibleColumn(-1, 1);
  if (first == selected_) return;
  selected_ = first;
  Notify([this](GridObserver& o) { o.CurrentColumnChanged(*this); });
}

void TDBSortGrid::ColumnAttributesChanged(const TColumn& column) {
  const int index = column.Index();
  Notify([this, index](GridObserver& o) { o.ColumnAttributesChanged(*this, index); });
}

void TDBSortGrid::StateChanged(TDataSet& set) {
  if (set.State() == TDataSetState::Browse || set.State() == TDataSetState::Inactive) {
    CloseEditor();
  }
}

void TDBSortGrid::DataSetChanged(TDataSet&) {
  CloseEditor();
}

void TDBSortGrid::Scrolled(TDataSet&) {
  CloseEditor();
}

void TDBSortGrid::RecordChanged(TDataSet&, TField* field) {
  if (!editorOpen_ || writingEditor_) return;
  const TField* current = SelectedField();
  // Code that writes the edited field (a lookup button) shows its value in the editor;
  // a change of the whole record does so only where the person has typed nothing.
  if (field == current || (field == nullptr && !editorModified_)) {
    editorText_ = current != nullptr ? current->EditText() : std::string();
    editorModified_ = false;
    Notify([this](GridObserver& o) { o.EditorTextChanged(*this); });
  }
}

}  // namespace rg
