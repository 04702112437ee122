#include "tools/scenario/EmbeddedServer.h"

#include "appserver/storage/DemoData.h"
#include "host/Transcript.h"

namespace rg::scenario {

EmbeddedServer::EmbeddedServer(Database& database, LineSink sink)
    : database_(database), server_(database), sink_(std::move(sink)) {
  app::SeedDemo(database_);
}

RemoteReply EmbeddedServer::Answer(const std::string& serverName, const std::string& method,
                                   const std::vector<RemoteArg>& args) {
  if (sink_) sink_(CallLine(serverName, method, args));
  return server_.Handle(serverName, method, args);
}

std::map<std::string, std::string> EmbeddedServer::Branches() {
  const DataPacket rows = database_.Query("SELECT CDFILIAL, NMFILIAL FROM FILIAL");
  std::map<std::string, std::string> branches;
  for (const Row& row : rows.Rows()) branches[row[0].ToString()] = row[1].ToString();
  return branches;
}

}  // namespace rg::scenario
