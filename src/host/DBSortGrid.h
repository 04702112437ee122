#pragma once
// The data grid as a model with no toolkit in it: columns bound to fields of the data
// source's record set, the current cell (the set's cursor and SelectedIndex), a cell
// editor, the key handling of the platform's grid, and cell drawing that answers what a
// cell shows. The desktop wraps it in a table model and the scenario runner prints it;
// both listen through GridObserver, and hear the record set's own changes through the
// data source.
//
// Moving to another column, by the person or by code: a modified editor's text is
// written into the field first (a conversion error keeps the column and the editor),
// then OnColExit runs (any exception, EAbort included, keeps the column), then the
// selection changes and OnColEnter runs.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/Controls.h"
#include "host/Keys.h"
#include "platform/DataSet.h"

namespace rg {

class TDBSortGrid;

// Automatic shows no button for a plain field; only the ellipsis style shows one.
enum class TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

class TColumn {
 public:
  TColumn(TDBSortGrid& grid, std::string fieldName, int width = 0);

  const std::string& FieldName() const { return fieldName_; }
  // The bound field of the grid's current record set; null while there is none.
  TField* Field() const;
  int Index() const;

  // The title set here, else the field's caption, else the field name.
  std::string Title() const;
  void SetTitle(std::string title);
  // Pixels. 0 asks for the default, worked out from the field's display width.
  int Width() const;
  void SetWidth(int width);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  TAlignment TitleAlignment() const { return titleAlignment_; }
  void SetTitleAlignment(TAlignment alignment);
  TColumnButtonStyle ButtonStyle() const { return buttonStyle_; }
  void SetButtonStyle(TColumnButtonStyle style);
  bool ShowsEditButton() const { return buttonStyle_ == TColumnButtonStyle::cbsEllipsis; }

 private:
  void Changed();

  TDBSortGrid& grid_;
  std::string fieldName_;
  std::string title_;
  int width_ = 0;
  bool visible_ = true;
  bool readOnly_ = false;
  TAlignment titleAlignment_ = TAlignment::taLeftJustify;
  TColumnButtonStyle buttonStyle_ = TColumnButtonStyle::cbsAuto;
};

class TColumns {
 public:
  explicit TColumns(TDBSortGrid& grid) : grid_(grid) {}

  int Count() const { return int(columns_.size()); }
  // Raises Exception for an index out of range.
  TColumn& operator[](int index) const;
  TColumn& Add(std::string fieldName, int width = 0);
  void Clear();
  int IndexOf(const TColumn* column) const;

  auto begin() const { return columns_.begin(); }
  auto end() const { return columns_.end(); }

 private:
  TDBSortGrid& grid_;
  std::vector<std::unique_ptr<TColumn>> columns_;
};

// How the cell stands. `editing` is the cell under the active editor.
struct CellState {
  bool selected = false;  // on the current row
  bool focused = false;   // the current cell
  bool editing = false;
};

struct CellInfo {
  int row = 0;     // 1-based position in the record set's view
  int column = 0;  // index in Columns()
};

enum class CellPicture { None, Checked, Unchecked };

// What a cell shows: a text, or a picture instead of it, drawn at an offset from the
// cell's top-left corner (0, 0: the view's usual padding).
struct CellContent {
  std::string text;
  CellPicture picture = CellPicture::None;
  int offsetX = 0;
  int offsetY = 0;
};

class GridObserver {
 public:
  virtual ~GridObserver() = default;
  virtual void CurrentColumnChanged(TDBSortGrid&) {}
  virtual void EditorOpened(TDBSortGrid&) {}
  virtual void EditorClosed(TDBSortGrid&) {}
  virtual void EditorTextChanged(TDBSortGrid&) {}
  // Columns added or removed: a view resets its columns between the two.
  virtual void ColumnsAboutToChange(TDBSortGrid&) {}
  virtual void ColumnsChanged(TDBSortGrid&) {}
  // A title, width, visibility, button style or read-only flag changed.
  virtual void ColumnAttributesChanged(TDBSortGrid&, int /*column*/) {}
};

class TDBSortGrid : public TControl, private DataSetObserver {
 public:
  using Event = std::function<void(TDBSortGrid&)>;

  TDBSortGrid(TForm* owner, std::string name);
  ~TDBSortGrid() override;

  // The source must outlive the grid or be unbound first.
  TDataSource* DataSource() const { return source_; }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;

  TColumns& Columns() { return columns_; }
  const TColumns& Columns() const { return columns_; }
  // The column showing `field` (letter case ignored); null when none does.
  TColumn* ColumnByField(std::string_view field) const;

  // No cell can be edited while set; keys still reach the screen's handlers.
  bool ReadOnly = false;
  // Rows one page holds: the step of PageUp and PageDown. A view sets it from its height.
  int VisibleRowCount = 10;

  int SelectedIndex() const { return selected_; }
  void SetSelectedIndex(int index);
  TColumn* SelectedColumn() const;
  TField* SelectedField() const;
  void SetSelectedField(std::string_view field);  // Exception when no column shows it
  // The nearest visible column after (`step` 1) or before (-1) `from`; -1 when none.
  int NextVisibleColumn(int from, int step) const;

  // Rows of the set's view; the current one is the set's RecNo.
  int RowCount() const;
  int Row() const;

  // The cell editor of the current cell. Opening takes the field's edit text.
  bool EditorMode() const { return editorOpen_; }
  const std::string& EditorText() const { return editorText_; }
  bool CanEditCell() const;
  void ShowEditor();
  // Writes a modified editor's text into the field (TField::SetText), then closes it.
  void HideEditor();
  void DiscardEditor();
  // Writes a modified editor's text into the field and keeps the editor open.
  void UpdateData();

  // The screen's handlers. OnKeyDown and OnKeyPress run before the grid's own handling
  // and discard a key by setting it to 0.
  Event OnColEnter, OnColExit, OnEditButtonClick, OnDblClick;
  std::function<void(TDBSortGrid&, TColumn&)> OnTitleClick;
  std::function<void(TDBSortGrid&, int& key, ShiftState shift)> OnKeyDown;
  std::function<void(TDBSortGrid&, char32_t& key)> OnKeyPress;
  std::function<void(TDBSortGrid&, const CellInfo&, TColumn&, CellState, CellContent&)>
      OnDrawColumnCell;
  // Ctrl+Delete: the screen's deletion, which asks first.
  Event OnDeleteRecord;

  // The platform's key path, for code and for the user entry points below.
  void KeyDown(int& key, ShiftState shift);
  void KeyPress(char32_t& key);
  void ClickEditButton();
  void DblClick();
  void TitleClick(TColumn& column);

  // What the cell at `row` (1-based in the view) and `column` shows after the screen's
  // drawing handler. Raises Exception for a cell outside the grid.
  CellContent DrawCell(int row, int column);

  // What a person does, each through the event dispatcher; each answers whether it ran
  // to its end. A field, row or column that is not there (or a hidden column) is shown
  // by the dispatcher as an internal error, changes nothing and answers false.
  bool UserSelectColumn(std::string_view field);
  bool UserSelectRow(int row);
  // Types each UTF-8 character in turn; `replace` first selects the cell's text, so the
  // first character that gets through replaces it.
  bool UserType(std::string_view text, bool replace);
  // KeyDown, then KeyPress with the key's character for keys that send one.
  bool UserKey(int key, ShiftState shift);
  bool UserClickEditButton();
  bool UserDoubleClick();
  bool UserClickTitle(std::string_view field);

  void AddObserver(GridObserver* observer);
  void RemoveObserver(GridObserver* observer);

 private:
  friend class TColumn;
  friend class TColumns;

  void MoveToColumn(int index);
  // The visible column of `field`; raises the internal error when there is none.
  TColumn& ShownColumn(std::string_view field) const;
  void EnterColumn(int index);
  void MoveRow(int step);
  void MovePage(int step);
  void MoveToEnd(bool last);
  void HandleKey(int key, ShiftState shift);
  void HandleEscape();
  void TypeCharacter(char32_t key);
  void BeginCellEdit();
  void SetEditorText(std::string text);
  void CloseEditor();
  void ColumnsAboutToChange();
  void ColumnsChanged();
  void ColumnAttributesChanged(const TColumn& column);
  template <typename Call>
  void Notify(Call call);

  // DataSetObserver, through the data source.
  void StateChanged(TDataSet& set) override;
  void DataSetChanged(TDataSet& set) override;
  void Scrolled(TDataSet& set) override;
  void RecordChanged(TDataSet& set, TField* field) override;

  TDataSource* source_ = nullptr;
  TColumns columns_{*this};
  int selected_ = -1;
  bool inColExit_ = false;
  bool movedDuringExit_ = false;
  bool editorOpen_ = false;
  bool editorModified_ = false;
  bool writingEditor_ = false;
  bool replacePending_ = false;
  std::string editorText_;
  std::vector<GridObserver*> observers_;
};

}  // namespace rg
