#pragma once
// The JSON-RPC 2.0 envelope of a remote call, shared by the HTTP transport and the HTTP
// server so that both ends read and write exactly the same shapes. Values inside it
// are the platform's typed JSON; the shapes are described in docs/protocol.md.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Errors.h"
#include "rpc/RemoteCall.h"

namespace rg {

namespace rpc_code {
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
// A method that raised, or a method the server does not know: the caller gets a fault.
constexpr int kServerFault = -32000;
}  // namespace rpc_code

// The wire name of a method: "PLA08000.rdmRetGeral.MontaPrevReti".
std::string WireMethodName(const std::string& serverName, const std::string& method);

// Client side. Raises ETransportError when an argument has no typed JSON form.
std::string EncodeRequest(int64_t id, const std::string& serverName, const std::string& method,
                          const std::vector<RemoteArg>& args);
// A fault in the reply becomes a Variant::Fault result. Anything unreadable (not JSON,
// another id, neither result nor error, a value that does not decode) raises
// ETransportError naming the method.
RemoteReply DecodeReply(std::string_view body, int64_t expectedId, const std::string& method);

// Server side.
struct RpcRequest {
  std::string idJson;  // echoed as it came, so string and number ids both work
  std::string serverName;
  std::string method;
  std::vector<RemoteArg> args;
};

// A request the server cannot act on; `idJson` is "null" when the id was unreadable.
class RpcRequestError : public Exception {
 public:
  RpcRequestError(int code, std::string idJson, const std::string& message)
      : Exception(message), code_(code), idJson_(std::move(idJson)) {}
  int Code() const { return code_; }
  const std::string& IdJson() const { return idJson_; }

 private:
  int code_;
  std::string idJson_;
};

// Raises RpcRequestError.
RpcRequest DecodeRequest(std::string_view body);
// A fault result is written as an error with code kServerFault and the fault's text; a
// result written already (`resultJson`) goes in as it is, without a copy.
// Raises EJsonError when the result or a by-reference value has no typed JSON form.
std::string EncodeReply(const std::string& idJson, RemoteReply reply);
// A reply whose result was written as text, with the result read back into values.
RemoteReply WithResultValues(RemoteReply reply);
std::string EncodeErrorReply(const std::string& idJson, int code, const std::string& message);

}  // namespace rg
