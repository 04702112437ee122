/*
 * Looks up request headers and writes the head of a response into a buffer the caller supplies.
 * The head is built in one pass from the status line to the blank line, with the length taken from
 * the finished body.
 */
#include "appserver/rpc/HttpMessage.h"

#include <charconv>

#include "platform/Text.h"

namespace rg {

// A missing header and one with an empty value look the same to the caller. The result is a view
// into the request's text, so it must not outlive it.
std::string_view HeaderOf(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers)
    if (SameText(key, name)) return value;
  return {};
}

std::string_view StatusReason(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 411:
      return "Length Required";
    case 413:
      return "Content Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Unknown";
  }
}

namespace {

void AppendNumber(std::string& out, size_t value) {
  // A 64-bit size has at most 20 digits, so the conversion always fits.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace

void FormatResponseHead(std::string& out, const HttpResponse& response, bool keepAlive,
                        bool http10) {
  // Assigning drops what the buffer held before. The version is 1.1 even for a 1.0 client;
  // `http10` changes only the Connection line.
  out.assign("HTTP/1.1 ");
  AppendNumber(out, static_cast<size_t>(response.status));
  out.append(" ").append(StatusReason(response.status));
  out.append("\r\nContent-Type: ").append(response.contentType);
  out.append("\r\nContent-Length: ");
  // Counted in bytes from the body as it is now, so the body must be complete before the head is
  // written.
  AppendNumber(out, response.body.size());
  out.append("\r\n");
  if (!response.allow.empty()) out.append("Allow: ").append(response.allow).append("\r\n");
  // HTTP asks every 401 to name the scheme a client authenticates by; this server has one.
  if (response.status == 401) out.append("WWW-Authenticate: Bearer\r\n");
  for (const auto& [name, value] : response.headers)
    out.append(name).append(": ").append(value).append("\r\n");
  // HTTP/1.1 keeps the connection unless told otherwise; HTTP/1.0 the other way round.
  if (!keepAlive)
    out.append("Connection: close\r\n");
  else if (http10)
    out.append("Connection: keep-alive\r\n");
  out.append("\r\n");
}

}  // namespace rg
