#pragma once
// What the HTTP server loop hands to the code that answers requests, and how it writes
// the answer back.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "appserver/rpc/HttpRequestParser.h"

namespace rg {

// The first header of that name (any letter case); empty when there is none.
std::string_view HeaderOf(const HttpHeaders& headers, std::string_view name);

struct HttpRequest {
  std::string_view method;
  std::string_view path;  // the target without its query
  std::string_view body;
  HttpHeaders headers;  // as they came, views valid during the call

  std::string_view Header(std::string_view name) const { return HeaderOf(headers, name); }
};

struct HttpResponse {
  int status = 200;
  std::string_view contentType = "text/plain";
  std::string body;
  std::string_view allow;  // the methods a 405 names
  // Any further headers, written as they stand; neither framing nor Connection.
  std::vector<std::pair<std::string, std::string>> headers;
};

// May raise; the loop then answers 500 and keeps the connection.
using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

std::string_view StatusReason(int status);

// Replaces `out` with the status line and headers, blank line included, for a reply
// whose body is `response.body`; a 401 names the bearer scheme.
void FormatResponseHead(std::string& out, const HttpResponse& response, bool keepAlive,
                        bool http10);

}  // namespace rg
