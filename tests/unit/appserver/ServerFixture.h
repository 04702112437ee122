#pragma once
// The application server over a fresh copy of the demo database: an SQLite file in a
// temporary folder, or a schema of its own on the PostgreSQL server named by
// RETGERAL_PG_DSN (skipped when that is not set). Calls go in process, by-reference
// positions marked as the client marks them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "appserver/ApplicationServer.h"
#include "appserver/storage/DemoData.h"
#include "db/PostgresDatabase.h"
#include "db/SqliteDatabase.h"
#include "layouts/Layout.h"
#include "platform/DataPacket.h"
#include "rpc/SessionProtocol.h"
#include "server/RemoteMethods.h"
#include "tests/unit/support/RemoteArgs.h"

namespace rg::app {

class ServerTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    static int serial = 0;
    const std::string unique = std::to_string(getpid()) + "_" + std::to_string(++serial);
    if (GetParam() == "sqlite") {
      dir_ = std::filesystem::temp_directory_path() / ("retgeral-server-" + unique);
      std::filesystem::create_directories(dir_);
      db_ = std::make_unique<SqliteDatabase>((dir_ / "demo.db").string());
    } else {
      const char* dsn = std::getenv("RETGERAL_PG_DSN");
      if (!dsn || !*dsn) GTEST_SKIP() << "RETGERAL_PG_DSN is not set; no PostgreSQL to test";
      db_ = std::make_unique<PostgresDatabase>(dsn);
      schema_ = "server_" + unique;
      db_->ExecuteScript("CREATE SCHEMA " + schema_ + "; SET search_path TO " + schema_);
    }
    server_ = std::make_unique<ApplicationServer>(*db_, log);
    SeedDemo(*db_);
    token = SignIn(std::string(kDemoOperator), std::string(kDefaultDemoSecret), "0001");
  }

  void TearDown() override {
    server_.reset();
    if (!schema_.empty()) db_->ExecuteScript("DROP SCHEMA " + schema_ + " CASCADE");
    db_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  // Calls `method` of whichever module lists it; the arguments that the method's callers
  // pass by reference are given by their 1-based positions.
  RemoteReply Call(std::string_view method, const std::vector<Variant>& values,
                   std::set<int> byRef = {}) {
    std::string module;
    for (const srv::RemoteMethod& m : srv::kRemoteMethods)
      if (m.name == method) module = std::string(m.module);
    return server_->Handle(token, module, std::string(method), RemoteArgs(values, byRef));
  }

  // Answers the session token; raises ENotSignedIn when refused.
  std::string SignIn(const std::string& op, const std::string& secret, const std::string& branch) {
    return TokenOfSignIn(server_->Handle({}, std::string(kSessionModule),
                                         std::string(kSignInMethod),
                                         SignInArgs({op, secret, branch})));
  }

  // The result, failing the test on a fault.
  Variant Result(std::string_view method, const std::vector<Variant>& values) {
    RemoteReply reply = Call(method, values);
    EXPECT_FALSE(reply.result.IsFault()) << method << ": " << reply.result.FaultText();
    return reply.result;
  }

  std::string FaultOf(std::string_view method, const std::vector<Variant>& values) {
    RemoteReply reply = Call(method, values);
    return reply.result.IsFault() ? reply.result.FaultText() : std::string("(no fault)");
  }

  // Opens the demo day of the central kitchen as the withdrawal screen does and keeps
  // the keys the server gave the launch.
  VariantArray OpenDemoDay(const std::string& branch = "0001") {
    RemoteReply reply =
        Call("MontaPrevReti",
             {branch, "", DemoDay(), "OPER", 0.0, "", branch, "", "", false, false, false},
             {1, 2, 3, 5, 6, 8, 9});
    EXPECT_FALSE(reply.result.IsFault()) << reply.result.FaultText();
    list = reply.refs.at(2).ToString();
    consumption = reply.refs.at(8).ToString();
    return reply.result.AsArray();
  }

  Database& Db() { return *db_; }
  RpcHandler& Handler() { return *server_; }
  ApplicationServer& Server() { return *server_; }
  bool OnPostgres() const { return !schema_.empty(); }
  // A libpq connection string that reaches this test's schema, for other processes.
  std::string SchemaDsn() const {
    const std::string dsn = std::getenv("RETGERAL_PG_DSN");
    if (dsn.find("://") != std::string::npos)
      return dsn + (dsn.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" +
             schema_;
    return dsn + " options='-csearch_path=" + schema_ + "'";
  }

  std::string list, consumption;
  std::string token;       // the demo operator's session at branch 0001
  std::ostringstream log;  // the server's log of failures

 private:
  std::filesystem::path dir_;
  std::string schema_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<ApplicationServer> server_;
};

// The value of a field in a packet's row, by name.
inline Variant Field(const DataPacket& packet, size_t row, std::string_view name) {
  const int index = packet.FieldIndex(name);
  EXPECT_GE(index, 0) << name;
  return index < 0 ? Variant() : packet.RowAt(row)[static_cast<size_t>(index)];
}

// The first row whose field equals the value; fails the test when there is none.
inline size_t RowWhere(const DataPacket& packet, std::string_view name, const Variant& value) {
  for (size_t i = 0; i < packet.RowCount(); ++i)
    if (Field(packet, i, name) == value) return i;
  ADD_FAILURE() << "no row with " << name << " = " << value.ToString();
  return 0;
}

inline bool HasLayout(const Variant& answer, std::string_view layout) {
  return answer.IsPacket() && answer.AsPacket().Fields() == FieldDefsOf(*FindLayout(layout));
}

#define RETGERAL_BOTH_DATABASES(Suite) \
  INSTANTIATE_TEST_SUITE_P(Databases, Suite, testing::Values("sqlite", "postgresql"))

}  // namespace rg::app
