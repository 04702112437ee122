#pragma once
// Answers in the layouts of the record sets that receive them: every field of the layout,
// in its order and type, whatever the query happened to select.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DataPacket.h"
#include "platform/LargeText.h"
#include "sql/Database.h"

namespace rg::app {

// Fields the query lacks are null; a null text becomes "" and a null real 0, and reals are
// rounded to the 5 decimals quantities and values carry. The result's rows are moved
// into the answer one by one, so a day's rows are held once, not twice.
DataPacket LayoutPacket(std::string_view layout, DataPacket result);
DataPacket EmptyPacket(std::string_view layout);

// A layout's rows written as typed JSON text from rows of values in another order: each
// field takes the value of the column of its name (null where there is none), converted
// as LayoutPacket converts it, and the text is the very text the packet would encode to.
class LayoutRowText {
 public:
  LayoutRowText(std::string_view layout, const std::vector<std::string>& columns);
  // Appends the row as "[value,value,...]"; its values may be moved out.
  void Append(std::string& out, Row& row) const;
  // The text of the fields from `first` up to `last` alone, each after a comma but the
  // row's first: the texts of consecutive ranges, put together between brackets, are the
  // row's text, so part of a row can be written before the rest is known.
  void AppendFields(std::string& out, Row& row, size_t first, size_t last) const;
  size_t FieldCount() const { return fields_.size(); }
  // Raises std::logic_error for a field the layout lacks.
  size_t FieldIndex(std::string_view name) const;

 private:
  std::vector<FieldDef> fields_;
  std::vector<int> sources_;
};

// An answer array written as typed JSON text, the very text its values would encode to.
// A layout's rows go into the text one by one, so a day's rows are never held as values.
class ResultText {
 public:
  ResultText& Add(const Variant& value);
  // A layout's packet whose rows `rows` appends to the text it is given, each written by
  // LayoutRowText and separated by commas.
  ResultText& AddLayoutRows(std::string_view layout,
                            const std::function<void(std::string& rows)>& rows);
  // Room for `more` bytes of text to come, taken at once.
  void Reserve(size_t more) { ReserveLargeText(text_, text_.size() + more); }
  // The array, closed.
  std::string Take();

 private:
  void Separate();
  std::string text_ = "[";
};

}  // namespace rg::app
