/*
 * Answers the screens' remote calls from a demo server started on the given database, writing each
 * call outside the session module to the sink before passing it on. The branch list comes from a
 * direct query on the same database, not through the server.
 */
#include "tools/scenario/EmbeddedServer.h"

#include "platform/Text.h"
#include "rpc/SessionProtocol.h"
#include "testsupport/Transcript.h"

namespace rg::scenario {

EmbeddedServer::EmbeddedServer(Database& database, LineSink sink, std::string_view demoSecret)
    : database_(database),
      server_(app::StartDemoServer(database, demoSecret)),
      sink_(std::move(sink)),
      demoSecret_(demoSecret) {}

RemoteReply EmbeddedServer::Handle(const std::string& token, const std::string& serverName,
                                   const std::string& method, const std::vector<RemoteArg>& args) {
  // The line goes out before the call, so it is there even if the server throws.
  if (sink_ && !SameText(serverName, kSessionModule)) sink_(CallLine(serverName, method, args));
  return server_->Handle(token, serverName, method, args);
}

std::map<std::string, std::string> EmbeddedServer::Branches() {
  const DataPacket rows = database_.Query("SELECT CDFILIAL, NMFILIAL FROM FILIAL");
  std::map<std::string, std::string> branches;
  for (const Row& row : rows.Rows()) branches[row[0].ToString()] = row[1].ToString();
  return branches;
}

}  // namespace rg::scenario
