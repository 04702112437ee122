/*
 * Turns the positional arguments of a row write into a RowWrite, stopping with an exception at the
 * first value it refuses. ReadRowWrite passes each argument to a small reader for its kind, and
 * the reader normalises the value before checking it. Code lengths come from the cdsRateioGeral
 * layout, and the exported checks use the same limits, so rows arriving in packets meet the same
 * rules.
 */
#include "appserver/modules/RowWrite.h"

#include <algorithm>
#include <cmath>

#include "layouts/Layout.h"
#include "platform/Errors.h"
#include "platform/RoundDec.h"
#include "platform/Text.h"

namespace rg::app {
namespace {

// Every row of either screen has the fields of this layout.
const Layout& RowLayout() {
  // The lookup runs once, on first use, and later calls share the pointer, so the layout must
  // exist under this name.
  static const Layout* layout = FindLayout("cdsRateioGeral");
  return *layout;
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "ação" is 6 bytes but 4
// characters, so accents do not use up a code's length.
size_t Characters(const std::string& text) {
  size_t count = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

[[noreturn]] void Refuse(ErrorCode code, std::string_view field) {
  throw EServerError(ErrorText(code, {std::string(field)}));
}

// Null reads as empty text, but a number is refused rather than converted.
std::string Text(const Args& a, size_t index, std::string_view field) {
  const Variant& value = a.At(index);
  if (value.IsNull()) return "";
  if (!value.IsString()) Refuse(ErrorCode::ValueNotText, field);
  return Trim(value.ToString());
}

// The text is trimmed before its length is checked, so padding never makes a code too long.
std::string Code(const Args& a, size_t index, std::string_view field) {
  std::string value = Text(a, index, field);
  CheckCode(field, value);
  return value;
}

double Quantity(const Args& a, size_t index, std::string_view field) {
  const Variant& value = a.At(index);
  if (value.IsNull()) return 0.0;
  if (!value.IsNumeric()) Refuse(ErrorCode::ValueNotNumber, field);
  // Rounding comes before the sign check: -0.000001 becomes 0 and passes, while -0.00001 survives
  // rounding and is refused.
  const double number = RoundDec(value.ToDouble(), 5);
  CheckQuantity(field, number);
  return number;
}

TDateTime Day(const Args& a, size_t index, std::string_view field) {
  const Variant& value = a.At(index);
  if (value.Type() != VarType::DateTime && !value.IsNumeric())
    Refuse(ErrorCode::ValueNotDate, field);
  return DateOf(value.ToDateTime());
}

}  // namespace

bool IsRowNumber(const std::string& text) {
  return text.size() == 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

// An unknown field and a negative layout size both give 0, which CheckCode takes as no limit.
int CodeSize(std::string_view field) {
  for (const LayoutField& entry : RowLayout().fields)
    if (entry.name == field) return std::max(entry.size, 0);
  return 0;
}

void CheckCode(std::string_view field, const std::string& value, int size) {
  if (size > 0 && Characters(value) > static_cast<size_t>(size))
    throw EServerError(
        ErrorText(ErrorCode::ValueTooLong, {std::string(field), std::to_string(size)}));
}

void CheckCode(std::string_view field, const std::string& value) {
  CheckCode(field, value, CodeSize(field));
}

void CheckQuantity(std::string_view field, double value) {
  // NaN compares false with 0, so only the isfinite test catches it.
  if (!std::isfinite(value) || value < 0) Refuse(ErrorCode::ValueNegative, field);
}

RowWrite ReadRowWrite(const Args& a) {
  RowWrite w;
  w.operation = Text(a, 0, "operação");
  if (w.operation != "INS" && w.operation != "UPD" && w.operation != "DEL")
    Refuse(ErrorCode::UnknownOperation, w.operation);
  w.program = Text(a, 15, "programa");
  if (w.program != kWithdrawalProgram && w.program != kApportionmentProgram)
    Refuse(ErrorCode::UnknownProgram, w.program);
  w.number = Text(a, 1, "NRRETGERAL");
  // Only the withdrawal screen's deletion of a whole grid line names no row.
  const bool wholeLine = w.operation == "DEL" && w.program == kWithdrawalProgram;
  // The operation and program are read first because they decide whether an empty number is
  // allowed. A number that is given must be 10 digits even when a whole line is deleted.
  if (!(wholeLine && w.number.empty()) && !IsRowNumber(w.number))
    Refuse(ErrorCode::BadRowNumber, w.number);
  w.branch = Code(a, 2, "CDFILICPLA");
  if (w.branch.empty()) throw EServerError(ErrorCode::PlanningBranchNotGiven);
  w.service = Code(a, 3, "CDSERVCPLA");
  w.day = Day(a, 4, "DTCONSPLAN");
  w.product = Code(a, 5, "CDPRODUTO");
  if (w.product.empty()) throw EServerError(ErrorCode::ProductNotGiven);
  w.dishType = Code(a, 6, "CDTIPOPRAT");
  w.dish = Code(a, 7, "CDPRATO");
  w.dishBranch = Code(a, 8, "CDFILAUXPRAT");
  w.type = Code(a, 9, "CDTIPORETI");
  w.forecast = Quantity(a, 10, "QTPREVISRETI");
  w.extra = Quantity(a, 11, "QTEXTRARETI");
  w.returned = Quantity(a, 12, "QTDEVOLVRETI");
  w.unitValue = Quantity(a, 13, "VRUNILANCTO");
  w.withdrawn = Quantity(a, 14, "QTRETIRADA");
  w.storeRoom = Code(a, 16, "CDALMOXARIFE");
  w.place = Code(a, 17, "CDLOCALESTOQ");
  w.lot = Code(a, 18, "NRLOTEESTQ");
  w.subLot = Code(a, 19, "NRSUBLOTE");
  return w;
}

}  // namespace rg::app
