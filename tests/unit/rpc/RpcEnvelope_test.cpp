/*
 * Checks the JSON envelope of remote calls in both directions without a network. Requests and
 * replies are encoded and decoded again to show that values, by-reference marks and ids survive,
 * then hand-written bodies test the readers on odd member order, repeated members and several
 * faults at once. A refused reply raises a transport error whose detail names the place. A refused
 * request raises an error with a JSON-RPC code and the id to answer with.
 */
#include "rpc/RpcEnvelope.h"

#include <gtest/gtest.h>

#include "platform/DataPacket.h"

namespace rg {
namespace {

TEST(RpcEnvelopeTest, RequestRoundTripsWithByReferencePositions) {
  // The third argument leaves out its flag and has to come back as not by reference.
  const std::vector<RemoteArg> args = {
      {Variant("0001"), true}, {Variant(EncodeDate(2026, 12, 18)), true}, {Variant("OPER")}};
  const RpcRequest request =
      DecodeRequest(EncodeRequest(42, "PLA08000.rdmRetGeral", "MontaPrevReti", args));
  // The id travels as JSON text, so the number 42 is read back as the string "42".
  EXPECT_EQ(request.idJson, "42");
  EXPECT_EQ(request.serverName, "PLA08000.rdmRetGeral");
  EXPECT_EQ(request.method, "MontaPrevReti");
  ASSERT_EQ(request.args.size(), 3u);
  for (size_t i = 0; i < args.size(); ++i) {
    EXPECT_EQ(request.args[i].value, args[i].value) << i;
    EXPECT_EQ(request.args[i].byRef, args[i].byRef) << i;
  }
}

TEST(RpcEnvelopeTest, ReplyRoundTripsResultAndRefs) {
  DataPacket packet({{"CDPRODUTO", FieldType::String, 10}, {"QTRETIRADA", FieldType::Float, 0}});
  packet.AddRow({Variant("10"), Variant(2.5)});
  // The refs are keyed by parameter position, counted from 1. Position 2 is left out, so the keys
  // themselves must survive and not just the order of the values.
  const RemoteReply sent{VarArrayOf({Variant(packet), Variant("OK")}),
                         {{1, Variant("0002")}, {3, Variant(EncodeDate(2026, 12, 19))}}};
  // The encoder takes the id as JSON text, the decoder as the number it expects, here 9 on both
  // sides.
  const RemoteReply got = DecodeReply(EncodeReply("9", sent), 9, "MontaPrevReti");
  EXPECT_EQ(got.result, sent.result);
  EXPECT_EQ(got.refs, sent.refs);

  const RemoteReply fault =
      DecodeReply(EncodeReply("9", {Variant::Fault("Dia fechado."), {}}), 9, "SetRetGeral");
  ASSERT_TRUE(fault.result.IsFault());
  EXPECT_EQ(fault.result.FaultText(), "Dia fechado.");
}

// The reply is read as it streams by: its members may come in any order, with members
// the client does not know, and a member given twice keeps its last value.
TEST(RpcEnvelopeTest, ReplyMembersReadInAnyOrder) {
  // The second body hides an id and a result inside an unknown member, which must not be taken for
  // the reply's own. The third begins with the wrong id, a wrong result and a refs of the wrong
  // kind, all of which the later members replace.
  const char* bodies[] = {
      R"({"refs":{"2":"x"},"result":[1,{"date":"2026-12-18"}],"id":9,"jsonrpc":"2.0"})",
      R"({"jsonrpc":"2.0","note":{"id":1,"result":0},"result":[1,{"date":"2026-12-18"}],)"
      R"("refs":{"2":"x"},"id":9})",
      R"({"id":1,"result":0,"refs":[],"id":9,"result":[1,{"date":"2026-12-18"}],"refs":{"2":"x"}})",
  };
  for (const char* body : bodies) {
    const RemoteReply got = DecodeReply(body, 9, "M");
    EXPECT_EQ(got.result, VarArrayOf({1, EncodeDate(2026, 12, 18)})) << body;
    EXPECT_EQ(got.refs, (std::map<int, Variant>{{2, Variant("x")}})) << body;
  }
}

// Whatever the order the faults come in, the one reported is the one that matters most:
// not JSON, then another request's answer, then the value's own fault.
TEST(RpcEnvelopeTest, AReplyReportsItsWorstFault) {
  // The first body has a bad date but is also cut off, which shows only at its end, so a fault in
  // a value cannot be raised as soon as it is met. In the third the refs fault comes first in the
  // text, yet the fault in the result is the one reported.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"result":{"date":"x"},"id":9,"refs":{"1":)", "it is not JSON"},
      {R"({"result":{"date":"x"},"id":8})", "it answers request 8, not 9"},
      {R"({"refs":{"1":{"packet":[]}},"result":{"date":"x"},"id":9})", "$.result.date"},
      {R"({"refs":{"1":{"packet":[]}},"result":1,"id":9})", "$.refs.1.packet"},
  };
  for (const auto& [body, fragment] : cases) {
    try {
      DecodeReply(body, 9, "M");
      ADD_FAILURE() << "accepted " << body;
    } catch (const ETransportError& e) {
      EXPECT_NE(e.Detail().find(fragment), std::string::npos) << e.Detail();
    }
  }
}

// A request is read as it streams by too: members in any order, unknown ones passed
// over, a member given twice keeping its last value, a packet's rows before its fields.
TEST(RpcEnvelopeTest, RequestMembersReadInAnyOrder) {
  DataPacket packet({{"CDPRODUTO", FieldType::String, 10}, {"QTRETIRADA", FieldType::Float, 0}});
  packet.AddRow({Variant("10"), Variant(2.5)});
  // Both bodies must decode to the same request. In the second, the rows come before the fields
  // that give their types, and the earlier id, params, method and byref are all replaced. The
  // position 2 in byref counts from 1, so it marks args[1].
  const char* bodies[] = {
      R"({"params":[{"packet":{"fields":[{"name":"CDPRODUTO","size":10,"type":"string"},)"
      R"({"name":"QTRETIRADA","type":"float"}],"rows":[["10",2.5]]}},"x"],"byref":[2],)"
      R"("method":"S.C.M","id":7,"jsonrpc":"2.0"})",
      R"({"id":1,"params":[0],"note":{"params":[]},"method":"S.C.N","jsonrpc":"2.0",)"
      R"("byref":[1],"params":[{"packet":{"rows":[["10",2.5]],"fields":[{"name":"CDPRODUTO",)"
      R"("size":10,"type":"string"},{"name":"QTRETIRADA","type":"float"}]}},"x"],"id":7,)"
      R"("method":"S.C.M","byref":[2]})",
  };
  for (const char* body : bodies) {
    const RpcRequest request = DecodeRequest(body);
    EXPECT_EQ(request.idJson, "7") << body;
    EXPECT_EQ(request.method, "M") << body;
    // Stops here on a wrong count, since the checks below index both arguments.
    ASSERT_EQ(request.args.size(), 2u) << body;
    EXPECT_EQ(request.args[0].value, Variant(packet)) << body;
    EXPECT_FALSE(request.args[0].byRef) << body;
    EXPECT_EQ(request.args[1].value, Variant("x")) << body;
    EXPECT_TRUE(request.args[1].byRef) << body;
  }
}

// The fault names the parameter's position, and a body that is not JSON is a parse
// error whatever its parameters hold.
TEST(RpcEnvelopeTest, ARequestReportsItsWorstFault) {
  // In the second body the object is complete and the stray bracket follows it, so the parse error
  // must still win over the bad date. The third has two bad parameters and reports the first.
  // Paths count from 0, unlike the positions in byref.
  const struct {
    const char* body;
    int code;
    const char* fragment;
  } cases[] = {
      {R"({"jsonrpc":"2.0","id":1,"method":"S.C.M","params":[1,{"date":"x"}]})",
       rpc_code::kInvalidParams, "$.params[1].date"},
      {R"({"jsonrpc":"2.0","id":1,"method":"S.C.M","params":[{"date":"x"}]} [)",
       rpc_code::kParseError, "not JSON"},
      {R"({"jsonrpc":"2.0","id":1,"method":"S.C.M","params":[[{"packet":5}],{"date":"x"}]})",
       rpc_code::kInvalidParams, "$.params[0][0].packet"},
  };
  for (const auto& c : cases) {
    try {
      DecodeRequest(c.body);
      ADD_FAILURE() << "accepted " << c.body;
    } catch (const RpcRequestError& e) {
      EXPECT_EQ(e.Code(), c.code) << c.body;
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
}

TEST(RpcEnvelopeTest, StringIdsAreEchoedAsTheyCame) {
  const RpcRequest request =
      DecodeRequest(R"({"jsonrpc":"2.0","id":"a-1","method":"S.C.M","params":[]})");
  // The quotes are part of the stored id, so it can be written into the reply as it is and the
  // number 1 stays distinct from the text "1".
  EXPECT_EQ(request.idJson, R"("a-1")");
  // The method name is split at its last dot: "S.C.M" gives the server "S.C" and the method "M". A
  // name without a dot is refused, as the MethodWithoutServer row shows.
  EXPECT_EQ(request.serverName, "S.C");
  EXPECT_NE(EncodeReply(request.idJson, {Variant(1), {}}).find(R"("id":"a-1")"), std::string::npos);
}

struct BadRequest {
  const char* name;
  const char* body;
  int code;
  // The id the refusal has to carry. It is "null" when the body yields no id of its own, as with
  // broken JSON, a batch or a missing id; the other rows expect "1", although the request is
  // refused.
  const char* idJson;
};

void PrintTo(const BadRequest& c, std::ostream* os) {
  *os << c.name;
}

// Structural mistakes give kInvalidRequest, including a byref of 2 with a single parameter; a
// well-formed request with an unreadable value gives kInvalidParams.
class BadRequestTest : public ::testing::TestWithParam<BadRequest> {};

TEST_P(BadRequestTest, IsRefusedWithItsCode) {
  const BadRequest& c = GetParam();
  try {
    DecodeRequest(c.body);
    // Leaves the test at once; only a refusal goes on to the checks in the handler.
    FAIL() << "accepted";
  } catch (const RpcRequestError& e) {
    EXPECT_EQ(e.Code(), c.code) << e.what();
    EXPECT_EQ(e.IdJson(), c.idJson);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, BadRequestTest,
    ::testing::Values(
        BadRequest{"NotJson", "{\"jsonrpc\":", rpc_code::kParseError, "null"},
        BadRequest{"Batch", R"([{"jsonrpc":"2.0","id":1,"method":"S.C.M"}])",
                   rpc_code::kInvalidRequest, "null"},
        BadRequest{"NoId", R"({"jsonrpc":"2.0","method":"S.C.M"})", rpc_code::kInvalidRequest,
                   "null"},
        BadRequest{"OldVersion", R"({"jsonrpc":"1.0","id":1,"method":"S.C.M"})",
                   rpc_code::kInvalidRequest, "1"},
        BadRequest{"MethodNotText", R"({"jsonrpc":"2.0","id":1,"method":5})",
                   rpc_code::kInvalidRequest, "1"},
        BadRequest{"MethodWithoutServer", R"({"jsonrpc":"2.0","id":1,"method":"MontaPrevReti"})",
                   rpc_code::kInvalidRequest, "1"},
        BadRequest{"ParamsNotArray", R"({"jsonrpc":"2.0","id":1,"method":"S.C.M","params":{}})",
                   rpc_code::kInvalidRequest, "1"},
        BadRequest{"ByRefPastParams",
                   R"({"jsonrpc":"2.0","id":1,"method":"S.C.M","params":[1],"byref":[2]})",
                   rpc_code::kInvalidRequest, "1"},
        BadRequest{"BadTypedParam",
                   R"({"jsonrpc":"2.0","id":1,"method":"S.C.M","params":[{"when":1}]})",
                   rpc_code::kInvalidParams, "1"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace rg
