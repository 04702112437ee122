#include "platform/RoundDec.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <system_error>

namespace rg {
namespace {

// The shortest decimal digits that read back as `magnitude` (positive, finite), and the
// power of ten of the first one: 2.675 gives "2675" and 0. Amounts are rounded for every
// value a day's answer carries, so nothing here takes memory from the heap.
struct Decimal {
  char digits[32];
  size_t count = 0;
  int exponent = 0;
};

Decimal ShortestDecimal(double magnitude) {
  char text[64];
  const auto [end, ec] =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
  (void)ec;  // 64 characters hold any double
  const std::string_view s(text, static_cast<size_t>(end - text));
  const size_t e = s.find('e');
  Decimal d;
  for (char c : s.substr(0, e))
    if (c != '.') d.digits[d.count++] = c;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), d.exponent);
  return d;
}

// Adds one to `count` decimal digits, growing them on a carry out of the first (there is
// room for one more after them); answers the new count.
size_t Increment(char* digits, size_t count) {
  for (size_t i = count; i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return count;
    }
    digits[i] = '0';
  }
  std::memmove(digits + 1, digits, count);
  digits[0] = '1';
  return count + 1;
}

double RoundMagnitude(double magnitude, int digits) {
  const Decimal d = ShortestDecimal(magnitude);
  // How many of the digits lie at or above the last decimal place kept.
  const long kept = static_cast<long>(d.exponent) + 1 + digits;
  if (kept >= static_cast<long>(d.count)) return magnitude;
  if (kept < 0) return 0.0;
  const bool up = d.digits[static_cast<size_t>(kept)] >= '5';
  // mantissa times ten to the minus `digits`, read back as the nearest double.
  char text[64];
  size_t length = static_cast<size_t>(kept);
  std::memcpy(text, d.digits, length);
  if (length == 0) text[length++] = '0';
  if (up) length = Increment(text, length);
  char* end = text + length;
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text, -digits).ptr;
  double result = 0.0;
  std::from_chars(text, end, result);
  return result;
}

}  // namespace

double RoundDec(double value, int digits) {
  if (value == 0.0) return 0.0;  // no negative zero
  if (!std::isfinite(value)) return value;
  const double rounded = RoundMagnitude(std::fabs(value), digits);
  if (rounded == 0.0) return 0.0;
  return value < 0 ? -rounded : rounded;
}

}  // namespace rg
