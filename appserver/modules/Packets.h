#pragma once
// Answers in the layouts of the record sets that receive them: every field of the layout,
// in its order and type, whatever the query happened to select.
#include <string>
#include <string_view>

#include "platform/DataPacket.h"
#include "sql/Database.h"

namespace rg::app {

// Fields the query lacks are null; a null text becomes "" and a null real 0, and reals are
// rounded to the 5 decimals quantities and values carry. The result's rows are moved
// into the answer one by one, so a day's rows are held once, not twice.
DataPacket LayoutPacket(std::string_view layout, DataPacket result);
DataPacket EmptyPacket(std::string_view layout);

// An answer array written as typed JSON text, the very text its values would encode to.
// A layout's rows go from the database cursor into the text one by one, converted as
// LayoutPacket converts them, so a day's rows are never held as values.
class ResultText {
 public:
  ResultText& Add(const Variant& value);
  ResultText& AddLayoutRows(Database& db, std::string_view layout, const std::string& sql,
                            const SqlParams& params);
  // The array, closed.
  std::string Take();

 private:
  void Separate();
  std::string text_ = "[";
};

}  // namespace rg::app
