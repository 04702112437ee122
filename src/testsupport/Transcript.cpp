/*
 * Builds the one-line texts that describe remote calls, queries and user interface events; it
 * returns strings and keeps no state. Free text goes through QuoteText, so a line break inside it
 * cannot split a line, while server, method, query and parameter names go in as they are.
 * TranscriptValue formats a single value and calls itself for arrays; TranscriptArgs and then
 * CallLine are built on top of it.
 */
#include "testsupport/Transcript.h"

#include <charconv>
#include <cmath>

#include "platform/DataPacket.h"
#include "platform/Format.h"

namespace rg {
namespace {

constexpr std::string_view kNotScripted = " (no answer scripted)";

std::string NumberText(double value) {
  // to_chars has its own spellings for these two, so they are settled before it is called.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  // The shortest form of a double needs at most 24 characters, so 64 cannot run out. to_chars
  // writes no terminating zero, hence the string is cut at result.ptr.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string Unscripted(bool scripted) {
  return scripted ? "" : std::string(kNotScripted);
}

}  // namespace

std::string QuoteText(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(utf8.size() + 2);
  out += '"';
  for (const char c : utf8) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the "< 0x20"
    // test; the unsigned copy keeps it out of the escapes.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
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
      default:
        if (byte < 0x20 || byte == 0x7f) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string TranscriptValue(const Variant& value) {
  switch (value.Type()) {
    case VarType::Null:
      return "null";
    case VarType::Boolean:
      return value.ToBool() ? "true" : "false";
    case VarType::Integer:
      return std::to_string(value.ToInt());
    case VarType::Double:
      return NumberText(value.ToDouble());
    case VarType::String:
      return QuoteText(value.ToString());
    case VarType::DateTime:
      return "@" + DateTimeToIso(value.ToDateTime());
    case VarType::Array: {
      std::string out = "[";
      for (const Variant& item : value.AsArray()) {
        // The opening bracket is one character and no item's text is empty, so a size above 1
        // means an item is already there and needs a separator.
        if (out.size() > 1) out += ", ";
        out += TranscriptValue(item);
      }
      return out + "]";
    }
    case VarType::Packet:
      return "<packet " + std::to_string(value.AsPacket().RowCount()) + " rows>";
    case VarType::Error:
      return "<fault " + QuoteText(value.FaultText()) + ">";
  }
  // Reached only by a type outside the cases. The switch has no default, which lets a compiler
  // warn when a new VarType gets no case.
  return "?";
}

std::string TranscriptArgs(const std::vector<RemoteArg>& args) {
  std::string out;
  for (const RemoteArg& arg : args) {
    if (!out.empty()) out += ", ";
    if (arg.byRef) out += '&';
    out += TranscriptValue(arg.value);
  }
  return out;
}

std::string CallLine(std::string_view serverName, std::string_view method,
                     const std::vector<RemoteArg>& args) {
  return "call " + std::string(serverName) + "." + std::string(method) + "(" +
         TranscriptArgs(args) + ")";
}

std::string QueryLine(std::string_view queryName,
                      const std::map<std::string, std::string>& params) {
  std::string out = "query " + std::string(queryName);
  for (const auto& [name, text] : params) out += " " + name + "=" + QuoteText(text);
  return out;
}

std::string MessageLine(MsgDlgType type, std::string_view text) {
  // The preset stands for a type that matches none of the cases.
  const char* kind = "info";
  switch (type) {
    case MsgDlgType::Information:
      kind = "info";
      break;
    case MsgDlgType::Confirmation:
      kind = "confirm";
      break;
    case MsgDlgType::Error:
      kind = "error";
      break;
    case MsgDlgType::Warning:
      kind = "warning";
      break;
  }
  return std::string(kind) + " " + QuoteText(text);
}

std::string ConfirmLine(std::string_view text, bool yes, bool scripted) {
  return "confirm " + QuoteText(text) + (yes ? " -> yes" : " -> no") + Unscripted(scripted);
}

std::string PickLine(std::string_view titleAndEmpty, std::optional<int> row, bool scripted) {
  // Zero is still a row here: only nullopt reads as cancel.
  const std::string answer = row ? "row " + std::to_string(*row) : "cancel";
  return "pick " + QuoteText(titleAndEmpty) + " -> " + answer + Unscripted(scripted);
}

std::string LocationLine(bool chosen, bool scripted) {
  return std::string("location -> ") + (chosen ? "chosen" : "cancel") + Unscripted(scripted);
}

std::string ExceptionLine(std::string_view text) {
  return "exception " + QuoteText(text);
}
std::string BusyOnLine(std::string_view text) {
  return "busy on " + QuoteText(text);
}
std::string BusyOffLine() {
  return "busy off";
}
std::string CursorLine(TCursor cursor) {
  // Any cursor other than Wait is written as default.
  return cursor == TCursor::Wait ? "cursor wait" : "cursor default";
}

}  // namespace rg
