// Generation with many screens at once: over HTTP against one server, and through two
// server processes over one PostgreSQL database.
#include <atomic>
#include <latch>
#include <map>
#include <mutex>
#include <thread>

#include "appserver/rpc/HttpRpcServer.h"
#include "appserver/storage/Rows.h"
#include "http/HttpTransport.h"
#include "tests/unit/appserver/ServerFixture.h"
#include "tests/unit/support/RemoteArgs.h"
#include "tests/unit/support/ServerProcess.h"

namespace rg::app {
namespace {

const std::string kModule = "PLA08000.rdmRetGeral";

RemoteReply CallOver(Transport& transport, const std::string& method,
                     const std::vector<Variant>& values, std::set<int> byRef = {}) {
  return transport.Call(kModule, method, RemoteArgs(values, byRef));
}

std::vector<Variant> Generation(const Variant& rows, const std::string& list, TDateTime day) {
  return {rows, "0001", "OPER", list, "0001", day};
}

Credentials DemoOperator() {
  return {std::string(kDemoOperator), std::string(kDefaultDemoSecret), "0001"};
}

// Matches the fixed start of the refusal text and stops before the day, which varies.
bool IsRefusal(const RemoteReply& reply) {
  return reply.result.IsFault() &&
         reply.result.FaultText().rfind("Operação bloqueada! Serviço(s) possui(em) retirada", 0) ==
             0;
}

// Balances and movements are keyed by the same product/lot/place text, which lets the check pair
// them. A test takes Positions before generating and compares afterwards.
class ConcurrencyTest : public ServerTest {
 protected:
  // Balance per position of the central kitchen.
  std::map<std::string, double> Positions() {
    const DataPacket rows = Db().Query(
        "SELECT CDPRODUTO || '/' || NRLOTEESTQ || '/' || CDLOCALESTOQ AS K, QTESTOQUE"
        " FROM POSESTOQ WHERE CDFILIAL = '0001'");
    std::map<std::string, double> balance;
    for (size_t i = 0; i < rows.RowCount(); ++i)
      balance[TextAt(rows, i, "K")] = NumberAt(rows, i, "QTESTOQUE");
    return balance;
  }
  std::map<std::string, double> Movements() {
    const DataPacket rows = Db().Query(
        "SELECT CDPRODUTO || '/' || NRLOTEESTQ || '/' || CDLOCALESTOQ AS K, SUM(QTMOVI) AS QT"
        " FROM MOVESTOQ WHERE CDFILIAL = '0001'"
        " GROUP BY CDPRODUTO || '/' || NRLOTEESTQ || '/' || CDLOCALESTOQ");
    std::map<std::string, double> moved;
    for (size_t i = 0; i < rows.RowCount(); ++i)
      moved[TextAt(rows, i, "K")] = NumberAt(rows, i, "QT");
    return moved;
  }

  // Every position fell by exactly what its movements record.
  void ExpectStockFellByTheMovements(const std::map<std::string, double>& before) {
    const std::map<std::string, double> after = Positions(), moved = Movements();
    double total = 0;
    for (const auto& [position, balance] : before) {
      // A position without movements must not have changed, so it counts as 0 taken.
      const auto it = moved.find(position);
      const double taken = it == moved.end() ? 0.0 : it->second;
      total += taken;
      EXPECT_NEAR(balance - after.at(position), taken, 1e-6) << position;
    }
    // Without this, a run that withdrew nothing would pass.
    EXPECT_GT(total, 0);
  }
};
RETGERAL_BOTH_DATABASES(ConcurrencyTest);

// All screens send the same rows for the same list and day; one must succeed and the other 15 must
// get the refusal, not some other fault.
TEST_P(ConcurrencyTest, SixteenScreensGeneratingOneDayGenerateItOnce) {
  const VariantArray day = OpenDemoDay();
  const auto before = Positions();
  HttpRpcServerOptions options;
  // More threads than the 16 screens, so that the requests can run side by side.
  options.threads = 20;
  HttpRpcServer http(Handler(), options);
  const int port = http.Start();

  constexpr int kScreens = 16;
  std::latch ready(kScreens);
  // Each thread writes its own element, so no lock is needed, and the vector is read after the
  // joins.
  std::vector<RemoteReply> replies(kScreens);
  std::vector<std::thread> screens;
  for (int i = 0; i < kScreens; ++i)
    screens.emplace_back([&, i] {
      HttpTransport transport;
      transport.Connect("127.0.0.1", port);
      transport.SignIn(DemoOperator());
      // Signing in is done before the latch, which lets the generations start together.
      ready.arrive_and_wait();
      replies[i] = CallOver(transport, "Ins_Reti", Generation(day[0], list, DemoDay()), {4});
    });
  for (std::thread& screen : screens) screen.join();
  http.Stop();

  int generated = 0;
  for (const RemoteReply& reply : replies) {
    if (!reply.result.IsFault())
      ++generated;
    else
      EXPECT_TRUE(IsRefusal(reply)) << reply.result.FaultText();
  }
  EXPECT_EQ(generated, 1);
  // A second generation of the day would double the sum to 25.
  EXPECT_DOUBLE_EQ(
      NumberAt(Db().Query("SELECT SUM(QTMOVI) AS QT FROM MOVESTOQ WHERE CDPRODUTO = '10'"), 0,
               "QT"),
      12.5);
  ExpectStockFellByTheMovements(before);
}

// Eight clients, split evenly over two processes, each generate a different day but draw on the
// same positions. A lost update between the processes would leave a balance higher than the
// movements imply.
TEST_P(ConcurrencyTest, TwoServerProcessesTakeFromStockWhatTheyRecord) {
  if (!OnPostgres()) GTEST_SKIP() << "two server processes share a database on PostgreSQL";
  // Seven more planned days: each client generates a day of its own from the same stock.
  const DataPacket planned = Db().Query(
      "SELECT CDFILIAL, NRCONSPLAN, CDSERVFILI, IDTIPOCONS, CDTIPOPRAT, CDPRATO, CDFILAUXPRAT,"
      " CDPRODUTO, QTPREVISTA FROM CONSPLAN WHERE CDFILIAL = '0001'");
  constexpr int kClients = 8;
  // The plan rows were read once above, so the copies do not multiply; with DemoDay itself, days
  // +0 to +7 give eight.
  for (int extra = 1; extra < kClients; ++extra)
    for (size_t i = 0; i < planned.RowCount(); ++i) {
      Columns row = {{"DTCONSPLAN", DemoDay() + extra}};
      for (const char* name : {"CDFILIAL", "NRCONSPLAN", "CDSERVFILI", "IDTIPOCONS", "CDTIPOPRAT",
                               "CDPRATO", "CDFILAUXPRAT", "CDPRODUTO", "QTPREVISTA"})
        row.emplace_back(name, FieldAt(planned, i, name));
      InsertRow(Db(), "CONSPLAN", row);
    }
  const auto before = Positions();
  ServerProcess first("postgresql:" + SchemaDsn()), second("postgresql:" + SchemaDsn());
  ASSERT_GT(first.Port(), 0);
  ASSERT_GT(second.Port(), 0);

  std::latch ready(kClients);
  std::atomic<int> generated = 0, refused = 0;
  std::mutex failures;
  std::vector<std::string> unexpected;
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i)
    clients.emplace_back([&, i] {
      const TDateTime day = DemoDay() + i;
      HttpTransport transport;
      // Odd clients go to the first process and even ones to the second, four each.
      transport.Connect("127.0.0.1", (i % 2 ? first : second).Port());
      transport.SignIn(DemoOperator());
      const RemoteReply opened =
          CallOver(transport, "MontaPrevReti",
                   {"0001", "", day, "OPER", 0.0, "", "0001", "", "", false, false, false},
                   {1, 2, 3, 5, 6, 8, 9});
      // Reached even when the opening call answered with a fault; otherwise the other clients
      // would wait at the latch forever.
      ready.arrive_and_wait();
      if (opened.result.IsFault()) {
        std::lock_guard lock(failures);
        unexpected.push_back(opened.result.FaultText());
        return;
      }
      // Argument 2 comes back by reference and holds the list that the server opened.
      const std::string listId = opened.refs.at(2).ToString();
      const Variant rows = opened.result.AsArray()[0];
      // The first attempt must generate and the second must be refused, which gives 8 and 8 in the
      // totals.
      for (int attempt = 0; attempt < 2; ++attempt) {
        const RemoteReply reply =
            CallOver(transport, "Ins_Reti", Generation(rows, listId, day), {4});
        if (!reply.result.IsFault()) {
          ++generated;
        } else if (IsRefusal(reply)) {
          ++refused;
        } else {
          // The vector is shared between threads and needs the lock; the counters are atomic and
          // do not.
          std::lock_guard lock(failures);
          unexpected.push_back(reply.result.FaultText());
        }
      }
    });
  for (std::thread& client : clients) client.join();

  // The message after << is evaluated only on failure, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
  EXPECT_EQ(generated, kClients);
  EXPECT_EQ(refused, kClients);
  ExpectStockFellByTheMovements(before);
}

}  // namespace
}  // namespace rg::app
