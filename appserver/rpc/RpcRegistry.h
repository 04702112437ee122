#pragma once
// The application server's table of remote methods: modules by server name
// ("PLA08000.rdmRetGeral"), methods by name, both matched without regard to letter case
// as late-bound calls on the desktop platform are.
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "rpc/RpcHandler.h"

namespace rg {

// What a method answers: a value, or the value already written as its typed JSON text
// (a day's rows, written from the database cursor so that they are never held as
// values).
struct RpcResult {
  RpcResult(Variant result) : value(std::move(result)) {}  // a method answers a value
  static RpcResult Written(std::string typedJson) {
    RpcResult written{Variant()};
    written.typedJson = std::move(typedJson);
    return written;
  }

  Variant value;
  std::string typedJson;
};

// A method sees the arguments by reference: what it leaves in a by-reference position
// goes back to the caller. It answers the result, or raises rg::Exception to answer a
// fault carrying the exception's message.
using RpcMethod = std::function<RpcResult(std::vector<Variant>& args)>;

// Keeps what support needs of a slip of a method (an error that is not an rg::Exception)
// and answers the text the caller reads instead.
using SlipReport =
    std::function<std::string(const std::string& method, const std::exception& failure)>;

class RpcRegistry : public RpcHandler {
 public:
  // Without a report of its own, a slip is logged to standard error under an id.
  explicit RpcRegistry(SlipReport onSlip = {});

  // A second registration of the same name replaces the first.
  void Add(const std::string& serverName, const std::string& method, RpcMethod body);
  bool Has(std::string_view serverName, std::string_view method) const;

  // The table checks no session: `token` is left to whoever serves it.
  RemoteReply Handle(const std::string& token, const std::string& serverName,
                     const std::string& method, const std::vector<RemoteArg>& args) override;
  // A written result stays text.
  RemoteReply HandleForWire(const std::string& token, const std::string& serverName,
                            const std::string& method, const std::vector<RemoteArg>& args) override;

 private:
  struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  using Methods = std::map<std::string, RpcMethod, NoCaseLess>;
  const RpcMethod* Find(std::string_view serverName, std::string_view method) const;

  std::map<std::string, Methods, NoCaseLess> modules_;
  SlipReport onSlip_;
};

}  // namespace rg
