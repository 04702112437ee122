#pragma once
// Reads the head of an HTTP/1.x request (request line and headers) as the application
// server needs it: bodies framed by Content-Length only, since our clients never send
// anything else, and every doubtful framing refused rather than guessed at, so that no
// two readers of the same bytes can disagree about where a request ends.
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace rg {

using HttpHeaders = std::vector<std::pair<std::string_view, std::string_view>>;

struct HttpRequestHead {
  // Views into the parsed text, valid as long as it is.
  std::string_view method;
  std::string_view target;
  int minorVersion = 1;  // of HTTP/1.x
  bool keepAlive = true;
  bool expectContinue = false;
  std::optional<size_t> contentLength;
  HttpHeaders headers;  // name and trimmed value, in the order they came
};

struct HttpHeadParse {
  HttpRequestHead head;
  // 0 when the head is usable, otherwise the status to answer before closing.
  int errorStatus = 0;
  std::string_view errorText;

  bool Ok() const { return errorStatus == 0; }
};

// `head` runs from the request line up to, not including, the blank line that ends it.
HttpHeadParse ParseRequestHead(std::string_view head);

}  // namespace rg
