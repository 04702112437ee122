/*
 * Builds the filter texts that tie a grid line to its rows in other sets, and applies them for the
 * length of a scope. A filter starts from the product code and may add the four location fields,
 * whose codes pass through LocationCode so that padded values compare equal. The two functions
 * that take a set of lines walk it from the first record and leave its cursor moved, so they
 * should be given the copy and not the set in edit.
 */
#include "withdrawal/RetGeralSets.h"

#include <algorithm>
#include <iterator>

#include "apportionment/WithdrawalLine.h"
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
  // The check runs one way: extra columns in the packet are accepted, and names must match
  // exactly.
  for (const FieldDef& def : set.FieldDefs()) {
    const bool carried = std::any_of(columns.begin(), columns.end(),
                                     [&def](const FieldDef& c) { return c.name == def.name; });
    if (!carried)
      throw EDatabaseError(
          ErrorCode::DataNotLoaded,
          "Field '" + def.name + "' not found in the data packet of " + set.Name());
  }
}

std::string ProductFilter(const TDataSet& line) {
  return "CDPRODUTO = " + QuotedStr(line.FieldByName("CDPRODUTO").AsString());
}

namespace {

// Location codes never hold quotes, so they go between quotes as they are.
std::string LocationClause(const TDataSet& holder) {
  std::string clause;
  for (const char* field : WithdrawalLine::kLocationFields)
    clause += std::string(clause.empty() ? "" : " AND ") + field + " = '" +
              WithdrawalLine::LocationCode(holder.FieldByName(field).AsString()) + "'";
  return clause;
}

}  // namespace

std::string ProductLocationFilter(const TDataSet& line) {
  return ProductFilter(line) + " AND " + LocationClause(line);
}

std::string OwnRowsFilter(TDataSet& lines, const TDataSet& line) {
  std::string filter = ProductFilter(line);
  if (!lines.Active()) return ProductLocationFilter(line);
  const std::string own = LocationClause(line);
  const auto same = [&](const char* field) {
    return lines.FieldByName(field).AsString() == line.FieldByName(field).AsString();
  };
  for (lines.First(); !lines.Eof(); lines.Next()) {
    if (!same("CDPRODUTO") || same("NRLINHA")) continue;
    // A line at the same place is not excluded, since that would shut out this line's own rows.
    if (const std::string other = LocationClause(lines); other != own)
      filter += " AND NOT (" + other + ")";
  }
  return filter;
}

// The result may be the line itself, so the caller compares the number with its own NRLINHA.
std::optional<double> LineHolding(TDataSet& lines, const TDataSet& line,
                                  const std::string (&location)[4]) {
  const auto text = [](const TDataSet& set, const char* field) {
    return set.FieldByName(field).AsString();
  };
  const auto holds = [&] {
    for (const char* field : {"CDARVPROD", "CDPRODUTO"})
      if (text(lines, field) != text(line, field)) return false;
    for (size_t i = 0; i < std::size(WithdrawalLine::kLocationFields); ++i)
      if (WithdrawalLine::LocationCode(text(lines, WithdrawalLine::kLocationFields[i])) !=
          WithdrawalLine::LocationCode(location[i]))
        return false;
    return true;
  };
  for (lines.First(); !lines.Eof(); lines.Next())
    if (holds()) return lines.FieldByName("NRLINHA").AsFloat();
  return std::nullopt;
}

// Scopes on one set must not be nested: the inner one replaces the outer filter and switches
// filtering off when it ends.
FilterScope::FilterScope(TDataSet& set, std::string_view filter) : set_(set) {
  set_.SetFiltered(false);
  set_.SetFilter(filter);
  set_.SetFiltered(true);
}

FilterScope::~FilterScope() {
  // An exception leaving a destructor would end the program, so a failure here is swallowed.
  try {
    set_.SetFiltered(false);
  } catch (...) {
  }
}

}  // namespace rg::retgeral
