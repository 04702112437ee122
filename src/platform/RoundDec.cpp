#include "platform/RoundDec.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace rg {
namespace {

// The shortest decimal digits that read back as `magnitude` (positive, finite), and the
// power of ten of the first one: 2.675 gives "2675" and 0.
struct Decimal {
  std::string digits;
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
    if (c != '.') d.digits += c;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), d.exponent);
  return d;
}

// Adds one to a string of decimal digits, growing it on a carry out of the first.
void Increment(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

double RoundMagnitude(double magnitude, int digits) {
  Decimal d = ShortestDecimal(magnitude);
  // How many of the digits lie at or above the last decimal place kept.
  const long kept = static_cast<long>(d.exponent) + 1 + digits;
  if (kept >= static_cast<long>(d.digits.size())) return magnitude;
  if (kept < 0) return 0.0;
  const bool up = d.digits[static_cast<size_t>(kept)] >= '5';
  std::string mantissa = d.digits.substr(0, static_cast<size_t>(kept));
  if (mantissa.empty()) mantissa = "0";
  if (up) Increment(mantissa);
  // mantissa times ten to the minus `digits`, read back as the nearest double.
  const std::string text = mantissa + "e" + std::to_string(-digits);
  double result = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), result);
  return result;
}

}  // namespace

double RoundDec(double value, int digits) {
  if (!std::isfinite(value) || value == 0.0) return value == 0.0 ? 0.0 : value;
  const double rounded = RoundMagnitude(std::fabs(value), digits);
  if (rounded == 0.0) return 0.0;
  return value < 0 ? -rounded : rounded;
}

}  // namespace rg
