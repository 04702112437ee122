#pragma once
// Small record-set chores the withdrawal screen repeats: quoting filter literals,
// emptying a set before it is refilled, and filters that must not outlive a routine.
#include <optional>
#include <string>
#include <string_view>

#include "platform/DataSet.h"

namespace rg::retgeral {

// A filter literal in single quotes, embedded quotes doubled.
std::string QuotedStr(std::string_view text);

// An open set is emptied, a closed one created from its layout.
void EmptyOrCreate(TDataSet& set);

// Raises the platform's error for a packet that lacks a field of the set's layout,
// before anything is loaded: an answer that fills several sets fills all or none.
void ExpectLoadable(const TDataSet& set, const Variant& packet);

// The rows of one product (all places and lots), by internal code.
std::string ProductFilter(const TDataSet& line);
// The rows of one product at the place and lot the grid line holds. Location codes are
// compared without trailing blanks: fixed-length fields come back padded.
std::string ProductLocationFilter(const TDataSet& line);
// The detail rows that belong to `line`, given `lines`, the copy of every line: the
// product's rows at the line's place and lot, and at any place and lot no other line of
// the product holds (rows a move to the line's new place left behind when a write failed).
std::string OwnRowsFilter(TDataSet& lines, const TDataSet& line);

// NRLINHA of the first line of `lines`, in their order, that holds the product of `line`
// (tree and internal code) at `location` (store-room to sub-lot), compared trimmed.
std::optional<double> LineHolding(TDataSet& lines, const TDataSet& line,
                                  const std::string (&location)[4]);

// Switches a set's filter to `filter` for a scope and switches filtering off on every
// way out, so a failed server call does not leave a view narrowed behind the user.
class FilterScope {
 public:
  FilterScope(TDataSet& set, std::string_view filter);
  ~FilterScope();
  FilterScope(const FilterScope&) = delete;
  FilterScope& operator=(const FilterScope&) = delete;

 private:
  TDataSet& set_;
};

// Raises a flag for a scope and lowers it on every way out.
class RaisedFlag {
 public:
  explicit RaisedFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~RaisedFlag() { flag_ = false; }
  RaisedFlag(const RaisedFlag&) = delete;
  RaisedFlag& operator=(const RaisedFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace rg::retgeral
