// A server process whose PostgreSQL connections are all dropped at once while it waits, as
// a restart of the database drops them: the next call is answered whole, the list's reads
// on their kept connections included, without restarting the server.
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "appserver/storage/Rows.h"
#include "http/HttpTransport.h"
#include "tests/unit/appserver/ServerFixture.h"
#include "tests/unit/support/RemoteArgs.h"
#include "tests/unit/support/ServerProcess.h"

namespace rg::app {
namespace {

const std::string kModule = "PLA08000.rdmRetGeral";

// An SQLite file's connection is never dropped.
class DatabaseRestartTest : public ServerTest {};
INSTANTIATE_TEST_SUITE_P(Databases, DatabaseRestartTest, testing::Values("postgresql"));

// The connections a server process opens carry the application name it was started with,
// so only its own are dropped while other tests share the database.
class NamedServer {
 public:
  NamedServer(const std::string& database, const std::string& name) {
    ::setenv("PGAPPNAME", name.c_str(), 1);
    process_ = std::make_unique<ServerProcess>(database);
    ::unsetenv("PGAPPNAME");
  }
  int Port() const { return process_->Port(); }

 private:
  std::unique_ptr<ServerProcess> process_;
};

TEST_P(DatabaseRestartTest, AServerWhoseDatabaseDroppedItsConnectionsAnswersTheNextCall) {
  const std::string name = "retgeral_restart_" + std::to_string(getpid());
  NamedServer server("postgresql:" + SchemaDsn(), name);
  ASSERT_GT(server.Port(), 0);
  HttpTransport transport;
  transport.Connect("127.0.0.1", server.Port());
  transport.SignIn({std::string(kDemoOperator), std::string(kDefaultDemoSecret), "0001"});
  const RemoteReply opened = transport.Call(
      kModule, "MontaPrevReti",
      RemoteArgs({"0001", "", DemoDay(), "OPER", 0.0, "", "0001", "", "", false, false, false},
                 {1, 2, 3, 5, 6, 8, 9}));
  ASSERT_FALSE(opened.result.IsFault()) << opened.result.FaultText();
  const std::vector<RemoteArg> refresh = RemoteArgs(
      {"0001", opened.refs.at(8).ToString(), opened.refs.at(2).ToString(), DemoDay(), "", false});
  const RemoteReply before = transport.Call(kModule, "GetRetGeral", refresh);
  ASSERT_FALSE(before.result.IsFault()) << before.result.FaultText();

  const DataPacket dropped = Db().Query(
      "SELECT COUNT(pg_terminate_backend(pid, 5000)) AS N FROM pg_stat_activity"
      " WHERE application_name = :NAME",
      {{"NAME", name}});
  ASSERT_GE(NumberAt(dropped, 0, "N"), 2) << "the server and a reading connection";

  const RemoteReply after = transport.Call(kModule, "GetRetGeral", refresh);
  ASSERT_FALSE(after.result.IsFault()) << after.result.FaultText();
  EXPECT_EQ(after.result, before.result);
}

}  // namespace
}  // namespace rg::app
