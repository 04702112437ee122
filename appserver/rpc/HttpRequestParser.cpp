/*
 * Splits a request head into method, target, version and headers, and works out the body's length
 * and whether the connection stays open. ParseRequestHead reads the request line, then hands each
 * further line to ReadHeaderLine, which fills the head and a HeaderState. Keep-alive is settled
 * only after the last line, since several Connection headers may add to it. The first refusal ends
 * the reading and is returned in place of the head.
 */
#include "appserver/rpc/HttpRequestParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/Text.h"

namespace rg {
namespace {

constexpr int kBadRequest = 400;

// The characters HTTP allows in a method or a header name. A space is not one of them, so "Host :
// x" is refused.
bool IsTokenChar(char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

bool IsVisible(char c) {
  // Bytes from 0x80 up fail whether char is signed (they are negative) or not, so a target has to
  // be plain ASCII.
  return c > 0x20 && c < 0x7f;
}

// Tabs, spaces, visible characters and any byte above 0x7f; CR, LF and NUL inside a
// value are how requests get smuggled past a reader that splits lines differently.
bool IsValueChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return c == '\t' || c == ' ' || IsVisible(c) || byte >= 0x80;
}

// The text is kept as a view, so it has to be a literal or outlive the result.
HttpHeadParse Refuse(int status, std::string_view text) {
  HttpHeadParse result;
  result.errorStatus = status;
  result.errorText = text;
  return result;
}

// Answers the version's minor digit, or a refusal.
HttpHeadParse ReadRequestLine(std::string_view line, int& minor) {
  const size_t first = line.find(' ');
  // Only the first two spaces split the line. Two in a row leave an empty target, and a third one
  // ends up in the version, whose shape check then fails.
  const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos) return Refuse(kBadRequest, "Malformed request line");
  HttpHeadParse result;
  result.head.method = line.substr(0, first);
  result.head.target = line.substr(first + 1, second - first - 1);
  const std::string_view version = line.substr(second + 1);
  if (!IsToken(result.head.method) || result.head.target.empty() ||
      !std::all_of(result.head.target.begin(), result.head.target.end(), IsVisible))
    return Refuse(kBadRequest, "Malformed request line");
  // The size comes first so that the indexes after it stay in range.
  const bool shaped = version.size() == 8 && version.substr(0, 5) == "HTTP/" && version[6] == '.' &&
                      std::isdigit(static_cast<unsigned char>(version[5])) &&
                      std::isdigit(static_cast<unsigned char>(version[7]));
  if (!shaped) return Refuse(kBadRequest, "Malformed request line");
  // HTTP/2.0 is well formed, so it gets 505 and not 400.
  if (version[5] != '1' || (version[7] != '0' && version[7] != '1'))
    return Refuse(505, "Only HTTP/1.0 and HTTP/1.1 are served");
  minor = version[7] - '0';
  return result;
}

// The flags are only ever set, never cleared: "keep-alive, close" sets both, and the tokens of
// repeated headers add up.
void ReadConnectionTokens(std::string_view value, bool& sawClose, bool& sawKeepAlive) {
  while (!value.empty()) {
    const size_t comma = value.find(',');
    const std::string_view token = TrimSpaces(value.substr(0, comma));
    if (SameText(token, "close")) sawClose = true;
    if (SameText(token, "keep-alive")) sawKeepAlive = true;
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
  }
}

bool ReadContentLength(std::string_view value, std::optional<size_t>& length) {
  size_t parsed = 0;
  // A number too large comes back as an error, and an `end` before the last character means other
  // text follows, so "12a" and "5, 5" are refused.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  // from_chars would take a sign; only plain digits are a length.
  if (value.empty() || value[0] == '-' || value[0] == '+' || error != std::errc() ||
      end != value.data() + value.size())
    return false;
  // Repeated headers pass when the numbers agree; 12 and then 13 would leave the body's end in
  // doubt.
  if (length && *length != parsed) return false;
  length = parsed;
  return true;
}

struct HeaderState {
  bool sawClose = false;
  bool sawKeepAlive = false;
};

// Answers a refusal, or an Ok result when the line was taken in.
HttpHeadParse ReadHeaderLine(std::string_view line, HttpRequestHead& head, HeaderState& state) {
  // A continuation line, which starts with a space or tab, is refused here too, because its name
  // is no token.
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || !IsToken(line.substr(0, colon)))
    return Refuse(kBadRequest, "Malformed header line");
  const std::string_view name = line.substr(0, colon);
  const std::string_view raw = line.substr(colon + 1);
  // Looks at the untrimmed text, so that trimming cannot hide a control character at either edge.
  if (!std::all_of(raw.begin(), raw.end(), IsValueChar))
    return Refuse(kBadRequest, "Control character in a header value");
  const std::string_view value = TrimSpaces(raw);
  head.headers.emplace_back(name, value);
  if (SameText(name, "Content-Length")) {
    if (!ReadContentLength(value, head.contentLength))
      return Refuse(kBadRequest, "Invalid Content-Length");
  } else if (SameText(name, "Transfer-Encoding")) {
    return Refuse(501, "Transfer-Encoding is not supported; send a Content-Length");
  } else if (SameText(name, "Connection")) {
    ReadConnectionTokens(value, state.sawClose, state.sawKeepAlive);
  } else if (SameText(name, "Expect")) {
    head.expectContinue = head.expectContinue || SameText(value, "100-continue");
  }
  return {};
}

}  // namespace

HttpHeadParse ParseRequestHead(std::string_view head) {
  // Without a line break this is npos: the whole text is the request line and the loop below does
  // not run.
  size_t lineEnd = head.find("\r\n");
  int minor = 1;
  HttpHeadParse result = ReadRequestLine(head.substr(0, lineEnd), minor);
  if (!result.Ok()) return result;
  HeaderState state;
  while (lineEnd != std::string_view::npos) {
    const size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    // On the last line lineEnd is npos, and npos - start still exceeds what is left, so substr
    // runs to the end.
    const HttpHeadParse line =
        ReadHeaderLine(head.substr(start, lineEnd - start), result.head, state);
    if (!line.Ok()) return line;
  }
  // HTTP/1.0 closes unless asked to keep the connection; "close" wins over everything.
  result.head.minorVersion = minor;
  result.head.keepAlive = !state.sawClose && (minor == 1 || state.sawKeepAlive);
  return result;
}

}  // namespace rg
