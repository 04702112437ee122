#pragma once
// `"server": {"embedded": "demo"}`: the project's own application server linked into
// the runner over a fresh copy of its demo database, which the host's queries read too.
#include <functional>
#include <map>
#include <string>

#include "appserver/ApplicationServer.h"
#include "host/Database.h"

namespace rg::scenario {

class EmbeddedServer {
 public:
  using LineSink = std::function<void(const std::string&)>;

  // Seeds the demo day into `database`, which must be empty and outlive the server.
  EmbeddedServer(Database& database, LineSink sink);

  // Prints the call as the scripted server does, then lets the server answer it.
  RemoteReply Answer(const std::string& serverName, const std::string& method,
                     const std::vector<RemoteArg>& args);

  // The demo's branches by code, for the host's branch names.
  std::map<std::string, std::string> Branches();

 private:
  Database& database_;
  app::ApplicationServer server_;
  LineSink sink_;
};

}  // namespace rg::scenario
