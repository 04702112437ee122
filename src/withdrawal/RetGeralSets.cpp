#include "withdrawal/RetGeralSets.h"

#include <algorithm>

#include "platform/Errors.h"

namespace rg::retgeral {

std::string QuotedStr(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

void EmptyOrCreate(TDataSet& set) {
  if (set.Active())
    set.EmptyDataSet();
  else
    set.CreateDataSet();
}

void ExpectLoadable(const TDataSet& set, const Variant& packet) {
  const std::vector<FieldDef>& columns = packet.AsPacket().Fields();
  for (const FieldDef& def : set.FieldDefs()) {
    const bool carried = std::any_of(columns.begin(), columns.end(),
                                     [&def](const FieldDef& c) { return c.name == def.name; });
    if (!carried)
      throw EDatabaseError("Field '" + def.name + "' not found in the data packet of " +
                           set.Name());
  }
}

std::string ProductFilter(const TDataSet& line) {
  return "CDPRODUTO = " + QuotedStr(line.FieldByName("CDPRODUTO").AsString());
}

std::string ProductLocationFilter(const TDataSet& line) {
  // Location codes never hold quotes, so they go between quotes as they are.
  std::string filter = ProductFilter(line);
  for (const char* field : {"CDALMOXARIFE", "CDLOCALESTOQ", "NRLOTEESTQ", "NRSUBLOTE"})
    filter += std::string(" AND ") + field + " = '" + line.FieldByName(field).AsString() + "'";
  return filter;
}

FilterScope::FilterScope(TDataSet& set, std::string_view filter) : set_(set) {
  set_.SetFiltered(false);
  set_.SetFilter(filter);
  set_.SetFiltered(true);
}

FilterScope::~FilterScope() {
  try {
    set_.SetFiltered(false);
  } catch (...) {
  }
}

}  // namespace rg::retgeral
