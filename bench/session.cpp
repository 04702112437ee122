// What the session costs a call: a small method through the application server, which
// first finds the caller's session and checks its right to the branch, against the
// method's own two queries run alone, over the same SQLite file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "appserver/ApplicationServer.h"
#include "appserver/storage/DemoData.h"
#include "db/SqliteDatabase.h"
#include "rpc/SessionProtocol.h"

namespace rg {
namespace {

class DemoServer {
 public:
  DemoServer()
      : dir_(std::filesystem::temp_directory_path() /
             ("retgeral-bench-session-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir_);
    db_ = std::make_unique<SqliteDatabase>((dir_ / "demo.db").string());
    server_ = std::make_unique<app::ApplicationServer>(*db_);
    app::SeedDemo(*db_);
    token_ =
        TokenOfSignIn(server_->Handle({}, std::string(kSessionModule), std::string(kSignInMethod),
                                      SignInArgs({std::string(app::kDemoOperator),
                                                  std::string(app::kDefaultDemoSecret), "0001"})));
  }
  ~DemoServer() {
    server_.reset();
    db_.reset();
    std::filesystem::remove_all(dir_);
  }

  Database& Db() { return *db_; }
  RemoteReply Call() {
    return server_->Handle(token_, "PLA08000.rdmRetGeral", "UsaLocalizacao", {{Variant("0001")}});
  }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<app::ApplicationServer> server_;
  std::string token_;
};

void BM_MethodQueriesAlone(benchmark::State& state) {
  DemoServer demo;
  const SqlParams branch = {{"CDFILIAL", "0001"}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        demo.Db().Query("SELECT CDFILIAL FROM FILIAL WHERE CDFILIAL = :CDFILIAL", branch));
    benchmark::DoNotOptimize(
        demo.Db().Query("SELECT IDUSALOCALIZ FROM FILIAL WHERE CDFILIAL = :CDFILIAL", branch));
  }
}
BENCHMARK(BM_MethodQueriesAlone);

void BM_SignedInCall(benchmark::State& state) {
  DemoServer demo;
  for (auto _ : state) benchmark::DoNotOptimize(demo.Call());
}
BENCHMARK(BM_SignedInCall);

}  // namespace
}  // namespace rg

BENCHMARK_MAIN();
