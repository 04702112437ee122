/*
 * Checks that a request decoded with its packet rows cut into slices gives what the sequential
 * decode gives, errors included. Packet and Request build the bodies around one variable row, and
 * Outcome turns the decoded request or its error into a line to compare. DecodeInOrder sets the
 * expected line, DecodeRequest must repeat it, and DecodeInParallel shows by its optional whether
 * the body was taken in parallel.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/TypedJson.h"
#include "rpc/RpcEnvelope.h"
#include "rpc/RpcRequestDecode.h"

namespace rg {
namespace {

// Params of this size and more count as large here, and a row makes a slice, so that
// small bodies take the parallel path.
constexpr size_t kLarge = 16;
constexpr RowSlicing kSmallSlices{1, 4};

// What a decode gave, as one line: the request exactly, or the error with its code.
std::string Outcome(const std::function<RpcRequest()>& decode) {
  try {
    const RpcRequest request = decode();
    std::string text = request.idJson + " " + request.serverName + " " + request.method;
    for (const RemoteArg& arg : request.args)
      text += (arg.byRef ? " ref " : " ") + EncodeTypedJson(arg.value);
    return text;
  } catch (const RpcRequestError& e) {
    // The id is part of the comparison: a row too short is answered to request 7, while a body
    // that is not JSON gives the id null.
    return std::to_string(e.Code()) + " " + e.IdJson() + " " + e.what();
  }
}

// `lateRow` is JSON text for the fourth row, so an error in it is reported at rows[3], whichever
// slice it fell in. The rows before it hold brackets in a text and nested arrays, where a cut
// between rows must not fall.
std::string Packet(const std::string& lateRow) {
  return R"({"packet":{"fields":[{"name":"CD","type":"string","size":10},)"
         R"({"name":"DT","type":"datetime"}],"rows":[["1",null],["],[\"",{"date":"2026-12-18"}],)"
         R"(["3",[1,[2]]],)" +
         lateRow + "]}}";
}

// The 2 in byref counts from 1: with params `"0002",packet` it marks the packet, and with a single
// param it points beyond the end. `more` follows the params, so a second params member given there
// replaces the first.
std::string Request(const std::string& params, const std::string& more = "") {
  return R"({"jsonrpc":"2.0","id":7,"method":"S.C.GravaRetirada","byref":[2],"params":[)" + params +
         "]" + more + "}";
}

struct Case {
  const char* name;
  std::string body;
  std::string outcome;  // a part of it
  bool inParallel;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// Only the first case is to be answered in parallel. LargeParamNotAPacket passes kLarge with its
// 24 characters, but has no packet rows to slice.
const Case kCases[] = {
    {"PacketAmongParams", Request(R"("0002",)" + Packet(R"(["4",null])") + ",3"),
     R"(ref {"packet")", true},
    {"RowTooShortInALateSlice", Request(R"("0002",)" + Packet(R"(["4"])")),
     "-32602 7 Invalid typed JSON at $.params[1].packet.rows[3]: a row must", false},
    {"NonJsonByteInALateRow", Request(R"("0002",)" + Packet(R"(["4",nul])")), "-32700 null", false},
    {"SecondParams", Request(R"("0002",)" + Packet(R"(["4",null])"), R"(,"params":[1,2])"),
     "7 S.C GravaRetirada 1 ref 2", false},
    {"ByrefBeyondTheParams", Request(Packet(R"(["4",null])")), "-32600 7", false},
    {"LargeParamNotAPacket", Request(R"("0002",[")" + std::string(20, 'x') + R"("])"),
     R"(ref ["xxxx)", false},
};

class RequestInParallelTest : public ::testing::TestWithParam<Case> {};

TEST_P(RequestInParallelTest, AnswersWhatTheSequentialDecodeDoes) {
  const Case& c = GetParam();
  const std::string inOrder =
      Outcome([&] { return request_decode::DecodeInOrder(c.body).request; });
  EXPECT_NE(inOrder.find(c.outcome), std::string::npos) << inOrder;
  EXPECT_EQ(Outcome([&] { return request_decode::DecodeRequest(c.body, kLarge, kSmallSlices); }),
            inOrder);
  // Keeps the first case from passing by way of the sequential decode, and the others from being
  // answered by the attempt.
  EXPECT_EQ(request_decode::DecodeInParallel(c.body, kLarge, kSmallSlices).has_value(),
            c.inParallel);
}

INSTANTIATE_TEST_SUITE_P(Requests, RequestInParallelTest, ::testing::ValuesIn(kCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace rg
