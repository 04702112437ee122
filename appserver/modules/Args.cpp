/*
 * Typed readers fetch an argument through At, test its kind and convert it, or hand over to Wrong,
 * which throws. A position past the end throws std::out_of_range from At before any kind test.
 */
#include "appserver/modules/Args.h"

#include "platform/Errors.h"
#include "platform/Text.h"

namespace rg::app {

void Args::Fail(const std::string& message) const {
  throw EServerError(ErrorText(ErrorCode::ArgumentRefused, {method_, message}));
}

void Args::Wrong(size_t index, std::string_view what, std::string_view expected) const {
  // Positions count from 0 in code but from 1 in the message: index 0 is reported as 1.
  throw EServerError(ErrorText(ErrorCode::ArgumentOfWrongKind,
                               {method_, std::to_string(index + 1), std::string(what),
                                std::string(expected), VarTypeName(At(index).Type())}));
}

std::string Args::Code(size_t index, std::string_view what) const {
  const Variant& value = At(index);
  // Numbers and dates pass too and are read as their text.
  if (value.IsArray() || value.IsPacket()) Wrong(index, what, "a text");
  return Trim(value.ToString());
}

TDateTime Args::Day(size_t index, std::string_view what) const {
  const Variant& value = At(index);
  if (value.Type() != VarType::DateTime && !value.IsNumeric()) Wrong(index, what, "a date");
  // Drops the time, so 45000.75 becomes 45000; callers compare the day with = in SQL.
  return DateOf(value.ToDateTime());
}

double Args::Number(size_t index, std::string_view what) const {
  const Variant& value = At(index);
  // Null counts as zero, decided before the kind test.
  if (value.IsNull()) return 0.0;
  if (!value.IsNumeric()) Wrong(index, what, "a number");
  return value.ToDouble();
}

bool Args::Flag(size_t index, std::string_view what) const {
  const Variant& value = At(index);
  if (value.Type() != VarType::Boolean && !value.IsNumeric()) Wrong(index, what, "a Boolean");
  return value.ToBool();
}

const DataPacket& Args::Packet(size_t index, std::string_view what) const {
  if (!At(index).IsPacket()) Wrong(index, what, "a data packet");
  // Returns a reference, so a Set on this position would disturb a packet still in use.
  return At(index).AsPacket();
}

}  // namespace rg::app
