#include "platform/TypedJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/DataPacket.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/JsonPlainRun.h"
#include "platform/JsonTree.h"
#include "platform/Slices.h"
#include "platform/Text.h"
#include "platform/TypedJsonReader.h"
#include "platform/TypedJsonValue.h"

namespace rg {
namespace {

using nlohmann::json;

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw EJsonError(ErrorText(ErrorCode::TypedJsonInvalid, {path, what}));
}

}  // namespace

FieldDef FieldFromTypedJson(const json& j, const std::string& path) {
  if (!j.is_object()) Fail(path, "a field definition must be an object");
  FieldDef def;
  auto name = j.find("name");
  if (name == j.end() || !name->is_string()) Fail(path + ".name", "a field needs a text name");
  def.name = name->get<std::string>();
  auto type = j.find("type");
  if (type == j.end() || !type->is_string()) Fail(path + ".type", "a field needs a text type");
  try {
    def.type = FieldTypeFromName(type->get<std::string>());
  } catch (const EConvertError& e) {
    Fail(path + ".type", e.DetailOrMessage());
  }
  // Only the text types carry a size; the encoder writes none for the others, so a
  // size read for them would not survive a round trip.
  auto size = j.find("size");
  if (size != j.end() && (def.type == FieldType::String || def.type == FieldType::FixedString)) {
    if (!size->is_number_integer() || size->get<int64_t>() < 0 || size->get<int64_t>() > 1 << 20)
      Fail(path + ".size", "the size must be a whole number from 0 to 1048576");
    def.size = size->get<int>();
  }
  return def;
}

Variant FromTypedJson(const json& j, const std::string& path) {
  TypedJsonReader reader(path);
  EmitJsonEvents(j, reader, [&reader] { return reader.Failed(); });
  return reader.Take();
}

namespace {

// Escaped as JSON libraries escape text: the quote, the backslash and the control
// characters, with their short forms where JSON has them; characters of other languages
// go as they are, and a text that is not UTF-8 has no JSON form.
void AppendText(std::string& out, std::string_view text) {
  out += '"';
  const char* const end = text.data() + text.size();
  const char* plain = text.data();  // where the run not yet written starts
  for (const char* p = JsonPlainRunEnd(plain, end); p < end; p = JsonPlainRunEnd(p, end)) {
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0x80) {
      const size_t length = Utf8CharLength({p, static_cast<size_t>(end - p)});
      if (length == 0) throw EJsonError(ErrorCode::TextNotUtf8);
      p += length;
      continue;
    }
    out.append(plain, p);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        constexpr char kHex[] = "0123456789abcdef";
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
      }
    }
    plain = ++p;
  }
  out.append(plain, end);
  out += '"';
}

// The shortest digits that read back as the same double, with a point or an exponent so
// that the reader takes it for a real and not a whole number.
void AppendReal(std::string& out, double value) {
  if (!std::isfinite(value)) throw EJsonError(ErrorCode::NumberNotFinite);
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  const std::string_view digits(buffer, static_cast<size_t>(end - buffer));
  out += digits;
  if (digits.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void AppendRowSlice(std::string& out, const DataPacket& packet, size_t first, size_t last) {
  for (size_t r = first; r < last; ++r) {
    out += r > first ? ",[" : "[";
    const Row& row = packet.RowAt(r);
    for (size_t i = 0; i < row.size(); ++i) {
      if (i) out += ',';
      AppendTypedJson(out, row[i]);
    }
    out += ']';
  }
}

// A large packet's rows are written in slices on threads of their own and joined in
// order: the same text, in a fraction of the time a generation's 100,000 rows take on one
// thread. A value with no text fails the slice it is in, and the first such slice raises.
void AppendRows(std::string& out, const DataPacket& packet) {
  constexpr size_t kRowsPerSlice = 16384;
  const size_t rows = packet.RowCount();
  const size_t slices = std::min(rows / kRowsPerSlice, MostSlices());
  if (slices < 2) return AppendRowSlice(out, packet, 0, rows);
  const std::vector<std::string> texts = RunSlices(slices, [&](size_t k) {
    std::string text;
    AppendRowSlice(text, packet, k * rows / slices, (k + 1) * rows / slices);
    return text;
  });
  for (size_t k = 0; k < texts.size(); ++k) {
    if (k) out += ',';
    out += texts[k];
  }
}

void AppendPacket(std::string& out, const DataPacket& packet) {
  out += R"({"packet":{"fields":[)";
  for (size_t i = 0; i < packet.Fields().size(); ++i) {
    const FieldDef& f = packet.Fields()[i];
    out += i ? "," : "";
    out += R"({"name":)";
    AppendText(out, f.name);
    // Keys in the order the library writes them, so the text stays as documented.
    if (f.type == FieldType::String || f.type == FieldType::FixedString)
      out += R"(,"size":)" + std::to_string(f.size);
    out += R"(,"type":")";
    out += FieldTypeName(f.type);
    out += "\"}";
  }
  out += R"(],"rows":[)";
  AppendRows(out, packet);
  out += "]}}";
}

}  // namespace

// Written straight into the text, so a large answer is never held as a JSON tree too.
void AppendTypedJson(std::string& out, const Variant& v) {
  switch (v.Type()) {
    case VarType::Null:
      out += "null";
      return;
    case VarType::Boolean:
      out += v.ToBool() ? "true" : "false";
      return;
    case VarType::Integer:
      out += std::to_string(v.ToInt());
      return;
    case VarType::Double:
      AppendReal(out, v.ToDouble());
      return;
    case VarType::String:
      AppendText(out, *v.StringIf());
      return;
    case VarType::DateTime:
      out += R"({"date":")";
      out += DateTimeToIso(v.ToDateTime());
      out += R"("})";
      return;
    case VarType::Array: {
      out += '[';
      bool first = true;
      for (const Variant& item : v.AsArray()) {
        if (!first) out += ',';
        first = false;
        AppendTypedJson(out, item);
      }
      out += ']';
      return;
    }
    case VarType::Packet:
      AppendPacket(out, v.AsPacket());
      return;
    case VarType::Error:
      break;
  }
  throw EJsonError(ErrorCode::FaultHasNoJson);
}

std::string EncodeTypedJson(const Variant& value) {
  std::string out;
  AppendTypedJson(out, value);
  return out;
}

Variant DecodeTypedJson(std::string_view text) {
  TypedJsonReader reader;
  if (!ReadJsonEvents(text, reader))
    throw EJsonError(ErrorText(ErrorCode::TypedJsonInvalid, {"$", "the text is not JSON"}));
  return reader.Take();
}

}  // namespace rg
