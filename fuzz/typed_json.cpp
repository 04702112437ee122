// Whatever bytes arrive on the wire, decoding either gives a value or raises one of
// our errors; a value decoded once re-encodes to text that decodes to the same value.
// The scalars found on the way also go through the text conversions the screens use,
// which see the same untrusted strings and numbers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/DataPacket.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/TypedJson.h"

namespace {

template <typename F>
void Tolerating(F&& convert) {
  try {
    convert();
  } catch (const rg::Exception&) {
  }
}

void ExerciseText(const std::string& text) {
  Tolerating([&] { rg::StrToFloat(text); });
  Tolerating([&] { rg::StrToInt(text); });
  Tolerating([&] { rg::StrToDateTime(text); });
  Tolerating([&] { rg::IsoToDateTime(text); });
  Tolerating([&] { rg::Format(text, {"a", "b"}); });
  Tolerating([&] { rg::FormatFloat(text, 1234.56789); });
  Tolerating([&] { rg::FormatMaskText(text, "abc123"); });
}

void ExerciseNumber(double value) {
  rg::FormatFloat("#,##0.00000", value);
  rg::FormatFloat("0.##;(0.##);'zero'", value);
  const std::string text = rg::FloatToStr(value);
  Tolerating([&] { rg::StrToFloat(text); });
  Tolerating([&] { rg::DateTimeToStr(rg::TDateTime(value)); });
}

void Exercise(const rg::Variant& value) {
  switch (value.Type()) {
    case rg::VarType::String:
      ExerciseText(value.ToString());
      break;
    case rg::VarType::Integer:
    case rg::VarType::Double:
      ExerciseNumber(value.ToDouble());
      break;
    case rg::VarType::DateTime:
      rg::DateTimeToStr(value.ToDateTime());
      break;
    case rg::VarType::Array:
      for (const rg::Variant& item : value.AsArray()) Exercise(item);
      break;
    case rg::VarType::Packet:
      for (const rg::Row& row : value.AsPacket().Rows())
        for (const rg::Variant& item : row) Exercise(item);
      break;
    default:
      break;
  }
}

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "typed JSON fuzz finding: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  rg::Variant first;
  try {
    first = rg::DecodeTypedJson(text);
  } catch (const rg::Exception&) {
    return 0;
  }
  std::string encoded;
  try {
    encoded = rg::EncodeTypedJson(first);
  } catch (const rg::Exception&) {
    Finding("a decoded value does not encode");
  }
  const rg::Variant second = rg::DecodeTypedJson(encoded);
  if (!(second == first)) Finding("the re-encoded text decodes to another value");
  if (rg::EncodeTypedJson(second) != encoded) Finding("encoding is not stable");
  Exercise(first);
  return 0;
}
