#pragma once
// The application server's two modules, PLA08000.rdmRetGeral and Est00000.rdmEstoque,
// over one database. It answers calls in process (the scenario runner, the desktop's
// embedded mode) as well as behind the HTTP server.
#include <iostream>
//
// Every call but the sign-in is made in a session; a call that names a branch is
// answered only when the session's operator holds a right to it. Sessions live in the
// database, so several servers over one database answer any client alike.
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <vector>

#include "appserver/FaultLog.h"
#include "appserver/auth/Sessions.h"
#include "appserver/rpc/RpcRegistry.h"
#include "rpc/RpcHandler.h"
#include "sql/Database.h"

namespace rg::app {

class ApplicationServer : public RpcHandler {
 public:
  // Creates the tables that are missing. The database is not owned and must outlive the
  // server; calls are serialised, since one connection serves one thread at a time.
  // Failures of the database or of the server itself go to `log` (see FaultLog).
  explicit ApplicationServer(Database& database, std::ostream& log = std::cerr,
                             SessionPolicy policy = {});

  // A method outside the list of remote methods, or called with another number of
  // arguments, answers a fault; a call without a live session raises ENotSignedIn.
  RemoteReply Handle(const std::string& token, const std::string& serverName,
                     const std::string& method, const std::vector<RemoteArg>& args) override;
  // The same, with a day's rows written as text from the database cursor.
  RemoteReply HandleForWire(const std::string& token, const std::string& serverName,
                            const std::string& method, const std::vector<RemoteArg>& args) override;
  // Only a live session may send a large request.
  bool AdmitsLargeRequest(const std::string& token) override;

  // Removes expired sessions and what their launches left behind.
  void Sweep();

 private:
  RemoteReply SignIn(const std::vector<RemoteArg>& args);
  RemoteReply SignOut(const std::string& token);
  RemoteReply Call(const std::string& token, const std::string& serverName,
                   const std::string& method, const std::vector<RemoteArg>& args);

  Database& database_;
  FaultLog faults_;
  SessionPolicy policy_;
  RpcRegistry registry_;
  std::mutex mutex_;
  const CallSession* current_ = nullptr;  // of the call in progress, under mutex_
  // Checking a secret takes tens of MiB for a moment; it runs outside the lock, but
  // only a couple at once.
  std::counting_semaphore<2> hashing_{2};
};

// "sqlite:FILE" or "postgresql:CONNINFO"; raises EDatabaseError for another form or a
// database that cannot be opened.
std::unique_ptr<Database> OpenDatabase(const std::string& url);

}  // namespace rg::app
