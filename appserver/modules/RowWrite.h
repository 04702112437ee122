#pragma once
// SetRetGeral's 20 arguments as one row write, read and checked against the layout of the
// rows both screens keep, before anything touches the database.
#include <string>
#include <string_view>

#include "appserver/modules/Args.h"

namespace rg::app {

inline constexpr std::string_view kWithdrawalProgram = "DIH08000";
inline constexpr std::string_view kApportionmentProgram = "DIH08002";

struct RowWrite {
  std::string operation, number, branch, service, product, dishType, dish, dishBranch, type,
      program;
  TDateTime day;
  double forecast = 0, extra = 0, returned = 0, unitValue = 0, withdrawn = 0;
  std::string storeRoom, place, lot, subLot;
};

// Raises EServerError with a Portuguese text naming the field for a value no screen can
// send: a value of the wrong kind, a code longer than its field, a row number that is not
// 10 digits, a negative quantity, an unknown operation or program. Codes come back
// trimmed and quantities rounded to 5 decimals.
RowWrite ReadRowWrite(const Args& args);

// The same checks for a code or a quantity of a row that arrives in a packet.
void CheckCode(std::string_view field, const std::string& value);
// The same, for many rows: `size` is the field's CodeSize, looked up once.
void CheckCode(std::string_view field, const std::string& value, int size);
// The most characters a code field of the rows holds; 0 when it has no limit.
int CodeSize(std::string_view field);
void CheckQuantity(std::string_view field, double value);
// A row number is exactly 10 digits.
bool IsRowNumber(const std::string& text);

}  // namespace rg::app
