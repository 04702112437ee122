// The grid's keyboard and mouse: what the platform's grid does with a key once the
// screen's handlers have let it through, and the entry points a person's actions take.
#include "host/DBSortGrid.h"

#include <algorithm>

#include "host/Dispatcher.h"
#include "host/HostTexts.h"
#include "platform/Errors.h"

namespace rg {
namespace {

void AppendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += char(c);
  } else if (c < 0x800) {
    text += char(0xC0 | (c >> 6));
    text += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += char(0xE0 | (c >> 12));
    text += char(0x80 | ((c >> 6) & 0x3F));
    text += char(0x80 | (c & 0x3F));
  } else {
    text += char(0xF0 | (c >> 18));
    text += char(0x80 | ((c >> 12) & 0x3F));
    text += char(0x80 | ((c >> 6) & 0x3F));
    text += char(0x80 | (c & 0x3F));
  }
}

void RemoveLastUtf8(std::string& text) {
  while (!text.empty()) {
    const unsigned char last = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((last & 0xC0) != 0x80) return;  // stop after the lead byte
  }
}

// The next character of `text` from `pos`; a malformed byte stands for itself, so
// nothing a scenario types is silently lost.
char32_t NextUtf8(std::string_view text, size_t& pos) {
  const unsigned char lead = static_cast<unsigned char>(text[pos++]);
  int extra = 0;
  char32_t c = lead;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07;
  }
  if (pos + size_t(extra) > text.size()) return lead;
  for (int i = 0; i < extra; ++i) {
    const unsigned char next = static_cast<unsigned char>(text[pos + size_t(i)]);
    if ((next & 0xC0) != 0x80) return lead;
    c = (c << 6) | (next & 0x3F);
  }
  pos += size_t(extra);
  return c;
}

}  // namespace

void TDBSortGrid::KeyDown(int& key, ShiftState shift) {
  if (OnKeyDown) OnKeyDown(*this, key, shift);
  if (key != 0) HandleKey(key, shift);
}

void TDBSortGrid::HandleKey(int key, ShiftState shift) {
  switch (key) {
    case VK_TAB: {
      const int next = NextVisibleColumn(selected_, shift.shift ? -1 : 1);
      if (next >= 0) MoveToColumn(next);
      break;
    }
    case VK_LEFT:
    case VK_RIGHT: {
      // With the editor open the arrows move its caret, which the model does not keep;
      // the selection F2 made is gone, so typing goes on from the text.
      if (editorOpen_) {
        replacePending_ = false;
        break;
      }
      const int next = NextVisibleColumn(selected_, key == VK_LEFT ? -1 : 1);
      if (next >= 0) MoveToColumn(next);
      break;
    }
    case VK_HOME:
    case VK_END:
      if (shift.ctrl) {
        MoveToEnd(key == VK_END);
      } else if (editorOpen_) {
        replacePending_ = false;  // the caret moves, as with the arrows
      } else {
        const int next =
            key == VK_HOME ? NextVisibleColumn(-1, 1) : NextVisibleColumn(columns_.Count(), -1);
        if (next >= 0) MoveToColumn(next);
      }
      break;
    case VK_PRIOR:
      MovePage(-1);
      break;
    case VK_NEXT:
      MovePage(1);
      break;
    case VK_F2:
      // The editor opens with the cell's text selected: what is typed next replaces it,
      // so a digit cannot land behind the decimals of a quantity unnoticed.
      ShowEditor();
      replacePending_ = editorOpen_;
      break;
    case VK_ESCAPE:
      HandleEscape();
      break;
    case VK_UP:
      MoveRow(-1);
      break;
    case VK_DOWN:
      MoveRow(1);
      break;
    case VK_INSERT:
      if (shift.None() && !ReadOnly && DataSet() != nullptr && DataSet()->Active()) {
        UpdateData();
        DataSet()->Insert();
      }
      break;
    case VK_DELETE:
      if (shift.ctrl) {
        if (OnDeleteRecord) OnDeleteRecord(*this);
      } else if (editorOpen_ && CanEditCell()) {
        // The opened editor holds its whole text selected, so Delete empties it.
        BeginCellEdit();
        SetEditorText({});
      }
      break;
    default:
      break;
  }
}

void TDBSortGrid::HandleEscape() {
  if (editorOpen_) {
    DiscardEditor();
    return;
  }
  TDataSet* set = DataSet();
  if (set != nullptr &&
      (set->State() == TDataSetState::Edit || set->State() == TDataSetState::Insert)) {
    set->Cancel();
  }
}

void TDBSortGrid::MoveRow(int step) {
  TDataSet* set = DataSet();
  if (set == nullptr || !set->Active()) return;
  UpdateData();
  const bool untouchedInsert = set->State() == TDataSetState::Insert && !set->Modified();
  if (step < 0) {
    // Leaving a blank new row upwards drops it, as the platform's grid does.
    if (untouchedInsert) {
      set->Cancel();
    } else {
      set->Prior();
    }
    return;
  }
  if (set->RecNo() < set->RecordCount()) {
    set->Next();
  } else if (!untouchedInsert && !ReadOnly) {
    set->Append();
  }
}

// Paging never appends a row: only Down below the last one does. Leaving the row posts
// it, or drops an untouched new one, as any move of the set's cursor does.
void TDBSortGrid::MovePage(int step) {
  TDataSet* set = DataSet();
  if (set == nullptr || !set->Active()) return;
  UpdateData();
  set->MoveBy(step * std::max(1, VisibleRowCount));
}

void TDBSortGrid::MoveToEnd(bool last) {
  TDataSet* set = DataSet();
  if (set == nullptr || !set->Active()) return;
  UpdateData();
  if (last) {
    set->Last();
  } else {
    set->First();
  }
}

void TDBSortGrid::KeyPress(char32_t& key) {
  if (OnKeyPress) OnKeyPress(*this, key);
  switch (key) {
    case 0:
    case U'\t':
    case 27:
      return;
    case U'\r':
      if (editorOpen_) {
        HideEditor();
      } else {
        ShowEditor();
      }
      return;
    default:
      TypeCharacter(key);
  }
}

void TDBSortGrid::TypeCharacter(char32_t key) {
  if ((key < 32 && key != 8) || !CanEditCell()) return;
  // Taken before the edit starts: a set that redraws on Edit closes the editor, and
  // with it the selection the person typed over.
  const bool replace = replacePending_;
  BeginCellEdit();
  ShowEditor();
  if (!editorOpen_) return;
  std::string text = replace ? std::string() : editorText_;
  if (key == 8) {
    if (!replace) RemoveLastUtf8(text);
  } else {
    AppendUtf8(text, key);
  }
  replacePending_ = false;
  SetEditorText(std::move(text));
}

void TDBSortGrid::BeginCellEdit() {
  TDataSet* set = DataSet();
  if (set != nullptr && set->State() == TDataSetState::Browse) set->Edit();
}

void TDBSortGrid::ClickEditButton() {
  const TColumn* column = SelectedColumn();
  if (column == nullptr || !column->ShowsEditButton()) return;
  if (OnEditButtonClick) OnEditButtonClick(*this);
}

void TDBSortGrid::DblClick() {
  if (OnDblClick) OnDblClick(*this);
}

void TDBSortGrid::TitleClick(TColumn& column) {
  if (OnTitleClick) OnTitleClick(*this, column);
}

// The view that sends a click may be a step behind the grid (a row just deleted, a
// column just hidden): such a click is checked inside the dispatcher, so that it is
// shown and changes nothing rather than unwinding into the toolkit's event loop.
TColumn& TDBSortGrid::ShownColumn(std::string_view field) const {
  TColumn* column = ColumnByField(field);
  if (column == nullptr || !column->Visible()) {
    RaiseInternalError("Grid " + Name() + " shows no column '" + std::string(field) + "'");
  }
  return *column;
}

bool TDBSortGrid::UserSelectColumn(std::string_view field) {
  return RunUserAction([this, field] { MoveToColumn(ShownColumn(field).Index()); });
}

bool TDBSortGrid::UserSelectRow(int row) {
  return RunUserAction([this, row] {
    if (row < 1 || row > RowCount()) {
      RaiseInternalError("Grid " + Name() + " has no row " + std::to_string(row));
    }
    UpdateData();
    DataSet()->SetRecNo(row);
  });
}

bool TDBSortGrid::UserType(std::string_view text, bool replace) {
  bool completed = true;
  if (replace) {
    completed = RunUserAction([this] {
      ShowEditor();
      replacePending_ = editorOpen_;
    });
  }
  // Every character is a keystroke of its own: one that is refused does not stop the
  // person from typing the next.
  for (size_t pos = 0; pos < text.size();) {
    const char32_t c = NextUtf8(text, pos);
    completed = RunUserAction([this, c] {
                  char32_t key = c;
                  KeyPress(key);
                }) &&
                completed;
  }
  return completed;
}

bool TDBSortGrid::UserKey(int key, ShiftState shift) {
  return RunUserAction([this, key, shift] {
    int down = key;
    KeyDown(down, shift);
    // The character follows whatever KeyDown's handlers did with the key, as the
    // platform's message loop sends it.
    char32_t character = shift.ctrl || shift.alt ? 0 : KeyCharacter(key);
    if (character != 0) KeyPress(character);
  });
}

bool TDBSortGrid::UserClickEditButton() {
  return RunUserAction([this] { ClickEditButton(); });
}

bool TDBSortGrid::UserDoubleClick() {
  return RunUserAction([this] { DblClick(); });
}

bool TDBSortGrid::UserClickTitle(std::string_view field) {
  return RunUserAction([this, field] { TitleClick(ShownColumn(field)); });
}

}  // namespace rg
