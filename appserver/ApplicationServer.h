#pragma once
// The application server's two modules, PLA08000.rdmRetGeral and Est00000.rdmEstoque,
// over one database. It answers calls in process (the scenario runner, the desktop's
// embedded mode) as well as behind the HTTP server.
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "appserver/FaultLog.h"
#include "appserver/rpc/RpcRegistry.h"
#include "host/Database.h"
#include "host/RpcHandler.h"

namespace rg::app {

class ApplicationServer : public RpcHandler {
 public:
  // Creates the tables that are missing. The database is not owned and must outlive the
  // server; calls are serialised, since one connection serves one thread at a time.
  // Failures of the database or of the server itself go to `log` (see FaultLog).
  explicit ApplicationServer(Database& database, std::ostream& log = std::cerr);

  // A method outside the list of remote methods, or called with another number of
  // arguments, answers a fault.
  RemoteReply Handle(const std::string& serverName, const std::string& method,
                     const std::vector<RemoteArg>& args) override;

 private:
  Database& database_;
  FaultLog faults_;
  RpcRegistry registry_;
  std::mutex mutex_;
};

// "sqlite:FILE" or "postgresql:CONNINFO"; raises EDatabaseError for another form or a
// database that cannot be opened.
std::unique_ptr<Database> OpenDatabase(const std::string& url);

}  // namespace rg::app
