#pragma once
// `"server": {"embedded": "demo"}`: the project's own application server linked into
// the runner over a fresh copy of its demo database, which the host's queries read too.
// The screens' connections sign in to it as the demo operator, as they would over HTTP.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "appserver/DemoSeed.h"
#include "rpc/RpcHandler.h"
#include "sql/Database.h"

namespace rg::scenario {

class EmbeddedServer : public RpcHandler {
 public:
  using LineSink = std::function<void(const std::string&)>;

  // Seeds the demo day into `database`, which must be empty and outlive the server; the
  // demo operator gets `demoSecret`.
  EmbeddedServer(Database& database, LineSink sink,
                 std::string_view demoSecret = app::kDefaultDemoSecret);

  // Prints the call as the scripted server does, then lets the server answer it. The
  // sign-in and sign-out are not printed: they are no step of the screens, and the
  // sign-in carries the secret.
  RemoteReply Handle(const std::string& token, const std::string& serverName,
                     const std::string& method, const std::vector<RemoteArg>& args) override;

  const std::string& DemoSecret() const { return demoSecret_; }
  // The demo's branches by code, for the host's branch names.
  std::map<std::string, std::string> Branches();

 private:
  Database& database_;
  std::unique_ptr<RpcHandler> server_;
  LineSink sink_;
  std::string demoSecret_;
};

}  // namespace rg::scenario
