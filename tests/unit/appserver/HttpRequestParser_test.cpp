/*
 * Hands request heads as plain strings to ParseRequestHead, with no socket or server involved. A
 * table pairs a head with the status it must be refused with, or with 0 and the connection and
 * length facts it must yield, and one loop runs through it. A second test covers what the table
 * has no column for: the parts of the request line and the Expect header.
 */
#include "appserver/rpc/HttpRequestParser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rg {
namespace {

struct HeadCase {
  std::string head;  // without the blank line that ends it
  int status;        // 0: accepted
  bool keepAlive = true;
  // Empty means the parser must report no length, which differs from a declared 0.
  std::optional<size_t> length = std::nullopt;
};

// The head holding a NUL byte is built with an explicit count, since a plain literal would end at
// the NUL and leave an ordinary header.
const HeadCase kCases[] = {
    {"GET /health HTTP/1.1\r\nHost: x", 0},
    {"GET /health HTTP/1.0", 0, false},
    {"GET /health HTTP/1.0\r\nConnection: Keep-Alive", 0, true},
    {"GET /health HTTP/1.1\r\nConnection: keep-alive, close", 0, false},
    {"GET /health HTTP/1.1\r\nCONNECTION: Close", 0, false},
    {"POST /rpc HTTP/1.1\r\ncontent-length:  7 ", 0, true, 7},
    {"POST /rpc HTTP/1.1\r\nContent-Length: 7\r\nContent-Length: 7", 0, true, 7},
    {"POST /rpc HTTP/1.1\r\nX-Name: Jos\xc3\xa9\tda Silva", 0},
    // Framing that two readers could take differently is refused outright.
    {"POST /rpc HTTP/1.1\r\nContent-Length: 7\r\nContent-Length: 8", 400},
    {"POST /rpc HTTP/1.1\r\nContent-Length: 7, 7", 400},
    {"POST /rpc HTTP/1.1\r\nContent-Length: -1", 400},
    {"POST /rpc HTTP/1.1\r\nContent-Length: +1", 400},
    {"POST /rpc HTTP/1.1\r\nContent-Length: 1e3", 400},
    {"POST /rpc HTTP/1.1\r\nContent-Length:", 400},
    {"POST /rpc HTTP/1.1\r\nContent-Length: 99999999999999999999999", 400},
    {"POST /rpc HTTP/1.1\r\nX: a\nContent-Length: 5", 400},
    {"POST /rpc HTTP/1.1\r\nX: a\rContent-Length: 5", 400},
    {std::string("POST /rpc HTTP/1.1\r\nX: a\0b", 27), 400},
    {"POST /rpc HTTP/1.1\r\nContent-Length : 5", 400},
    {"POST /rpc HTTP/1.1\r\nX: a\r\n folded", 400},
    {"POST /rpc HTTP/1.1\r\nno colon", 400},
    {"POST /rpc HTTP/1.1\r\n: no name", 400},
    {"POST /rpc HTTP/1.1\r\nTransfer-Encoding: chunked", 501},
    {"POST /rpc HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked", 501},
    // The request line.
    {"", 400},
    {"garbage", 400},
    {"GET /health", 400},
    {"GET  /health HTTP/1.1", 400},
    {"GET /health HTTP/1.1 ", 400},
    {"GET /he\x7flth HTTP/1.1", 400},
    {"G(T /health HTTP/1.1", 400},
    {"GET /health http/1.1", 400},
    {"GET /health HTTP/1.10", 400},
    {"GET /health HTTP/2.0", 505},
    {"GET /health HTTP/1.2", 505},
};

TEST(HttpRequestParserTest, AcceptsWhatFramesUnambiguouslyAndRefusesTheRest) {
  for (const HeadCase& c : kCases) {
    const HttpHeadParse parsed = ParseRequestHead(c.head);
    EXPECT_EQ(parsed.errorStatus, c.status) << c.head;
    // A refused head must bring a text with its status; keepAlive and length are not compared
    // then, so their defaults in those rows mean nothing.
    if (c.status != 0) {
      EXPECT_FALSE(parsed.errorText.empty()) << c.head;
      continue;
    }
    EXPECT_EQ(parsed.head.keepAlive, c.keepAlive) << c.head;
    EXPECT_EQ(parsed.head.contentLength, c.length) << c.head;
  }
}

TEST(HttpRequestParserTest, ReadsTheRequestLineAndExpectations) {
  const HttpHeadParse parsed =
      ParseRequestHead("POST /rpc?trace=1 HTTP/1.0\r\nExpect: 100-Continue\r\nContent-Length: 0");
  ASSERT_TRUE(parsed.Ok());
  EXPECT_EQ(parsed.head.method, "POST");
  EXPECT_EQ(parsed.head.target, "/rpc?trace=1");
  EXPECT_EQ(parsed.head.minorVersion, 0);
  EXPECT_TRUE(parsed.head.expectContinue);
  EXPECT_EQ(parsed.head.contentLength, 0u);
  // An expectation other than 100-continue must not set the flag; whether the head is accepted is
  // not checked here.
  EXPECT_FALSE(ParseRequestHead("GET / HTTP/1.1\r\nExpect: x").head.expectContinue);
}

}  // namespace
}  // namespace rg
