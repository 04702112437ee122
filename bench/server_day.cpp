// A central kitchen's big day over HTTP: opening it (first and again), refreshing it and
// generating it, at 10,000 and 100,000 planning rows, on SQLite and, when RETGERAL_PG_DSN
// is set, on PostgreSQL. The baseline reads the same planning rows with one plain SELECT
// and encodes them as JSON in this process. The per-line calls the screens make on every
// cursor move run on the same database, which also holds 30 days of history of that size.
//
// `bench_server_day --big-day ROWS --database URL [--history DAYS]` only builds such a day
// (over the demo database) and exits: scripts/big-day uses it. RETGERAL_BENCH_HISTORY sets
// the days of history the benchmarks' databases hold (30 unless set).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "appserver/ApplicationServer.h"
#include "appserver/rpc/HttpRpcServer.h"
#include "appserver/storage/DemoData.h"
#include "db/PostgresDatabase.h"
#include "db/SqliteDatabase.h"
#include "host/HostLibrary.h"
#include "http/HttpTransport.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/TypedJson.h"
#include "rpc/RpcEnvelope.h"
#include "rpc/SessionProtocol.h"
#include "tests/unit/support/ProcessStatus.h"
#include "tests/unit/support/RemoteArgs.h"
#include "tests/unit/support/ServerProcess.h"

namespace rg {
namespace {

constexpr int kRowsPerProduct = 50;  // 10 services of 5 dishes each
constexpr int kServices = 10;
constexpr int kDishesPerService = 5;
constexpr int kHistoryDays = 30;
const std::string kBranch = "0001";

TDateTime BigDay() {
  return EncodeDate(2027, 3, 1);
}

std::string Code(const char* prefix, int number, int width) {
  std::string digits = std::to_string(number);
  return prefix + std::string(static_cast<size_t>(width) - digits.size(), '0') + digits;
}
std::string Product(int p) {
  return Code("P", p, 6);
}
std::string Service(int s) {
  return Code("9", s, 4);
}
std::string Dish(int d) {
  return Code("B", d, 9);
}

// Products, services and dishes the big days plan, each product with one position deep
// enough that no generation runs out.
void AddCatalogue(Database& db, int products) {
  std::vector<Row> product, kept, position, service, dish;
  for (int p = 1; p <= products; ++p) {
    product.push_back(
        {Product(p), Code("09.", p, 6), Product(p), "PRODUTO " + Product(p), "KG", 1.0, "3", "S"});
    kept.push_back({kBranch, Product(p), "S"});
    position.push_back({kBranch, Product(p), "000001", "GERAL1", "", "", 1e9, 1.5 + p % 100 / 8.0});
  }
  for (int s = 1; s <= kServices; ++s)
    service.push_back({kBranch, Service(s), "SERVIÇO " + Service(s), "S", s % 2 ? "S" : "N"});
  for (int d = 1; d <= kServices * kDishesPerService; ++d)
    dish.push_back({Dish(d), "P", "PRATO " + Dish(d), "2"});
  db.InsertRows("PRODUTO",
                {"CDPRODUTO", "CDARVPROD", "CDPRODESTO", "NMPRODUTO", "SGUNIDADE", "VRFATOCONV",
                 "CDNVPRODUTO", "IDATIVO"},
                product);
  db.InsertRows("PRODFILI", {"CDFILIAL", "CDPRODUTO", "IDCNTRESTOQ"}, kept);
  db.InsertRows("POSESTOQ",
                {"CDFILIAL", "CDPRODUTO", "CDALMOXARIFE", "CDLOCALESTOQ", "NRLOTEESTQ", "NRSUBLOTE",
                 "QTESTOQUE", "VRCUSTPROD"},
                position);
  db.InsertRows("SERVFILI", {"CDFILIAL", "CDSERVFILI", "NMSERVICO", "IDUTRETIPRAT", "IDBLOQALTPRA"},
                service);
  db.InsertRows("PRATO", {"CDPRATO", "CDFILAUXPRAT", "NMPRATO", "CDNVPRATO"}, dish);
}

// One planning row per product, service and dish; a day of history also has what its
// generation left: the generated rows and their movements.
void AddDay(Database& db, TDateTime day, int products, bool generated) {
  std::vector<Row> planning, rows, movements;
  int number = 0;
  for (int p = 1; p <= products; ++p)
    for (int s = 1; s <= kServices; ++s)
      for (int k = 1; k <= kDishesPerService; ++k) {
        const std::string dishType = Code("0", k, 1);
        const std::string dish = Dish((s - 1) * kDishesPerService + k);
        const double quantity = 0.5 + (p + s + k) % 7;
        planning.push_back({kBranch, day, "0000000099", Service(s), "D", dishType, dish, "P",
                            Product(p), quantity});
        if (!generated) continue;
        const std::string nr = Code("", ++number, 10);
        rows.push_back({kBranch,    day,      nr,           "D",        kBranch,  "OPER",   "S",
                        Product(p), "01",     quantity,     0.0,        0.0,      quantity, 2.0,
                        kBranch,    day,      "0000000099", Service(s), dishType, dish,     "P",
                        "000001",   "GERAL1", "",           ""});
        movements.push_back(
            {kBranch, day, nr, Product(p), "000001", "GERAL1", "", "", quantity, 2.0, "OPER"});
      }
  db.InsertRows("CONSPLAN",
                {"CDFILIAL", "DTCONSPLAN", "NRCONSPLAN", "CDSERVFILI", "IDTIPOCONS", "CDTIPOPRAT",
                 "CDPRATO", "CDFILAUXPRAT", "CDPRODUTO", "QTPREVISTA"},
                planning);
  db.InsertRows("RETGERAL",
                {"CDFILIAL",     "DTRETIRADA",   "NRRETGERAL",   "IDORIGEM",    "CDFILIPROC",
                 "CDOPERADOR",   "IDMOVIESTQ",   "CDPRODUTO",    "CDTIPORETI",  "QTPREVISRETI",
                 "QTEXTRARETI",  "QTDEVOLVRETI", "QTRETIRADA",   "VRUNILANCTO", "CDFILICPLA",
                 "DTCONSPLAN",   "NRCONSPLAN",   "CDSERVCPLA",   "CDTIPOPRAT",  "CDPRATO",
                 "CDFILAUXPRAT", "CDALMOXARIFE", "CDLOCALESTOQ", "NRLOTEESTQ",  "NRSUBLOTE"},
                rows);
  db.InsertRows("MOVESTOQ",
                {"CDFILIAL", "DTLANCMOVI", "NRRETGERAL", "CDPRODUTO", "CDALMOXARIFE",
                 "CDLOCALESTOQ", "NRLOTEESTQ", "NRSUBLOTE", "QTMOVI", "VRCUSTPROD", "CDOPERADOR"},
                movements);
}

// The demo database plus a big day on BigDay() and `history` generated days before it.
void BuildBigDay(Database& db, int rows, int history) {
  app::SeedDemo(db);
  const int products = rows / kRowsPerProduct;
  Transaction transaction(db);
  AddCatalogue(db, products);
  for (int d = history; d >= 1; --d) AddDay(db, BigDay() - d, products, true);
  AddDay(db, BigDay(), products, false);
  transaction.Commit();
}

Credentials DemoOperator() {
  return {std::string(app::kDemoOperator), std::string(app::kDefaultDemoSecret), "0001"};
}

// A database with a big day behind the application server and its HTTP server.
struct BigDayServer {
  std::filesystem::path dir;
  std::unique_ptr<Database> db;
  std::unique_ptr<app::ApplicationServer> server;
  std::unique_ptr<HttpRpcServer> http;
  std::unique_ptr<HttpTransport> transport;
  std::string token;  // the demo operator's session in process

  ~BigDayServer() {
    transport.reset();
    http.reset();
    server.reset();
    db.reset();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
};

std::unique_ptr<Database> OpenBackend(const std::string& backend, const std::string& name,
                                      std::filesystem::path& dir) {
  if (backend == "sqlite") {
    dir = std::filesystem::temp_directory_path() /
          ("retgeral-bench-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::create_directories(dir);
    return std::make_unique<SqliteDatabase>((dir / (name + ".db")).string());
  }
  auto db = std::make_unique<PostgresDatabase>(std::getenv("RETGERAL_PG_DSN"));
  db->ExecuteScript("DROP SCHEMA IF EXISTS " + name + " CASCADE; CREATE SCHEMA " + name +
                    "; SET search_path TO " + name);
  return db;
}

BigDayServer& ServerFor(const std::string& backend, int rows) {
  static std::map<std::pair<std::string, int>, BigDayServer> servers;
  BigDayServer& s = servers[{backend, rows}];
  if (s.db) return s;
  s.db = OpenBackend(backend, "bench_day_" + std::to_string(rows), s.dir);
  s.server = std::make_unique<app::ApplicationServer>(*s.db, std::cerr);
  const char* history = std::getenv("RETGERAL_BENCH_HISTORY");
  BuildBigDay(*s.db, rows, history ? std::atoi(history) : kHistoryDays);
  // A 100,000-row generation sends tens of megabytes, far past the default request limit.
  HttpRpcServerOptions limits;
  limits.maxRequestBytes = size_t{512} << 20;
  limits.requestTimeout = std::chrono::minutes(10);
  s.http = std::make_unique<HttpRpcServer>(*s.server, limits);
  const int port = s.http->Start();
  HttpTransportOptions options;
  options.callTimeout = std::chrono::minutes(10);
  s.transport = std::make_unique<HttpTransport>(options);
  s.transport->Connect("127.0.0.1", port);
  s.transport->SignIn(DemoOperator());
  s.token = TokenOfSignIn(s.server->Handle({}, std::string(kSessionModule),
                                           std::string(kSignInMethod), SignInArgs(DemoOperator())));
  return s;
}

// A benchmark's arguments are its backend (0 SQLite, 1 PostgreSQL) and its planning rows.
const char* BackendOf(benchmark::State& state) {
  return state.range(0) == 0 ? "sqlite" : "postgresql";
}

bool Skipped(benchmark::State& state) {
  const char* dsn = std::getenv("RETGERAL_PG_DSN");
  if (state.range(0) != 0 && (!dsn || !*dsn)) {
    state.SkipWithError("RETGERAL_PG_DSN is not set");
    return true;
  }
  return false;
}

BigDayServer& ServerFor(benchmark::State& state) {
  return ServerFor(BackendOf(state), static_cast<int>(state.range(1)));
}

RemoteReply Call(BigDayServer& s, const std::string& method, const std::vector<RemoteArg>& args) {
  RemoteReply reply = s.transport->Call("PLA08000.rdmRetGeral", method, args);
  if (reply.result.IsFault()) throw Exception(method + ": " + reply.result.FaultText());
  return reply;
}

// What the screen passes to open the day: the list and the consumption are empty the
// first time.
std::vector<RemoteArg> Opening(const std::string& list = "", const std::string& consumption = "") {
  return RemoteArgs(
      {kBranch, list, BigDay(), "OPER", 0.0, "", kBranch, consumption, "", false, false, false},
      {1, 2, 3, 5, 6, 8, 9});
}

struct Launch {
  std::string list, consumption;
  Variant answer;
};

Launch Open(BigDayServer& s, const std::string& list = "", const std::string& consumption = "") {
  const RemoteReply reply = Call(s, "MontaPrevReti", Opening(list, consumption));
  return {reply.refs.at(2).ToString(), reply.refs.at(8).ToString(), reply.result};
}

void Close(BigDayServer& s, const Launch& launch) {
  Call(s, "ProDelLista", RemoteArgs({launch.list}));
}

void ReportRows(benchmark::State& state) {
  state.counters["rows"] = static_cast<double>(state.range(1));
}

// The floor: the day's planning rows read with one SELECT and encoded as typed JSON.
void BM_Baseline(benchmark::State& state) {
  if (Skipped(state)) return;
  BigDayServer& s = ServerFor(state);
  for (auto _ : state) {
    const DataPacket planning =
        s.db->Query("SELECT * FROM CONSPLAN WHERE CDFILIAL = :CDFILIAL AND DTCONSPLAN = :DIA",
                    {{"CDFILIAL", kBranch}, {"DIA", BigDay()}});
    benchmark::DoNotOptimize(EncodeTypedJson(Variant(planning)));
  }
  ReportRows(state);
}

void BM_MontaPrevReti_First(benchmark::State& state) {
  if (Skipped(state)) return;
  BigDayServer& s = ServerFor(state);
  for (auto _ : state) {
    const Launch launch = Open(s);
    state.PauseTiming();
    Close(s, launch);
    state.ResumeTiming();
  }
  ReportRows(state);
}

void BM_MontaPrevReti_Reread(benchmark::State& state) {
  if (Skipped(state)) return;
  BigDayServer& s = ServerFor(state);
  const Launch launch = Open(s);
  for (auto _ : state) benchmark::DoNotOptimize(Open(s, launch.list, launch.consumption));
  Close(s, launch);
  ReportRows(state);
}

void BM_GetRetGeral(benchmark::State& state) {
  if (Skipped(state)) return;
  BigDayServer& s = ServerFor(state);
  const Launch launch = Open(s);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        Call(s, "GetRetGeral",
             RemoteArgs({kBranch, launch.consumption, launch.list, BigDay(), "", false})));
  Close(s, launch);
  ReportRows(state);
}

// The server's share of a refresh: the method and the encoding of its answer, without
// the network and without the client's decoding.
void BM_GetRetGeral_InProcess(benchmark::State& state) {
  if (Skipped(state)) return;
  BigDayServer& s = ServerFor(state);
  const Launch launch = Open(s);
  const std::vector<RemoteArg> args =
      RemoteArgs({kBranch, launch.consumption, launch.list, BigDay(), "", false});
  for (auto _ : state)
    benchmark::DoNotOptimize(EncodeReply(
        "1", s.server->HandleForWire(s.token, "PLA08000.rdmRetGeral", "GetRetGeral", args)));
  Close(s, launch);
  ReportRows(state);
}

// What a generation leaves is taken away between runs, so each one generates the day.
void Ungenerate(BigDayServer& s) {
  const SqlParams day = {{"CDFILIAL", kBranch}, {"DIA", BigDay()}};
  Transaction transaction(*s.db);
  s.db->Execute("DELETE FROM RETGERAL WHERE CDFILIAL = :CDFILIAL AND DTRETIRADA = :DIA", day);
  s.db->Execute("DELETE FROM MOVESTOQ WHERE CDFILIAL = :CDFILIAL AND DTLANCMOVI = :DIA", day);
  s.db->Execute("UPDATE POSESTOQ SET QTESTOQUE = 1e9 WHERE CDFILIAL = :CDFILIAL", day);
  transaction.Commit();
}

void BM_Ins_Reti(benchmark::State& state) {
  if (Skipped(state)) return;
  BigDayServer& s = ServerFor(state);
  const Launch launch = Open(s);
  const Variant rows = launch.answer.AsArray()[0];
  for (auto _ : state) {
    benchmark::DoNotOptimize(Call(
        s, "Ins_Reti", RemoteArgs({rows, kBranch, "OPER", launch.list, kBranch, BigDay()}, {4})));
    state.PauseTiming();
    Ungenerate(s);
    state.ResumeTiming();
  }
  Close(s, launch);
  ReportRows(state);
}

// The peak memory of a server process of its own (retgeral-server of the same tree) over
// one first opening of the day, on the same SQLite file: what the server holds of the
// answer, without the client's copy.
double StatusMb(const ServerProcess& process, std::string_view key) {
  return static_cast<double>(StatusKilobytes(key, std::to_string(process.Pid()))) / 1024;
}

void BM_ServerProcessPeak(benchmark::State& state) {
  if (state.range(0) != 0) {
    state.SkipWithError("measured on SQLite only");
    return;
  }
  const int rows = static_cast<int>(state.range(1));
  BigDayServer& s = ServerFor("sqlite", rows);
  double before = 0, peak = 0;
  for (auto _ : state) {
    ServerProcess process("sqlite:" +
                          (s.dir / ("bench_day_" + std::to_string(rows) + ".db")).string());
    if (process.Port() == 0) throw Exception("retgeral-server did not start");
    HttpTransportOptions options;
    options.callTimeout = std::chrono::minutes(10);
    HttpTransport transport(options);
    transport.Connect("127.0.0.1", process.Port());
    transport.SignIn(DemoOperator());
    before = StatusMb(process, "VmRSS");
    const RemoteReply reply = transport.Call("PLA08000.rdmRetGeral", "MontaPrevReti", Opening());
    peak = StatusMb(process, "VmHWM");
    if (reply.result.IsFault())
      state.SkipWithError(reply.result.FaultText().c_str());
    else
      Call(s, "ProDelLista", RemoteArgs({reply.refs.at(2)}));
  }
  state.counters["server_start_MB"] = before;
  state.counters["server_VmHWM_MB"] = peak;
  ReportRows(state);
}

// The per-line calls of the screens, on a product in the middle of the big day.
void BM_PerLine(benchmark::State& state, const std::string& method) {
  if (Skipped(state)) return;
  BigDayServer& s = ServerFor(state);
  const int rows = static_cast<int>(state.range(1));
  const int middle = rows / kRowsPerProduct / 2;
  const std::string product = Product(middle);
  const TDateTime next = BigDay() + 1.0;
  const std::map<std::string, std::vector<Variant>> args = {
      {"Vd_PratoPratoGeral", {kBranch, product, BigDay()}},
      {"GetPosestDia", {kBranch, product, next, "", " ", "", ""}},
      {"Vd_Quantidade",
       {kBranch, " ", " ", " ", " ", kBranch, "", 0, product, product, next.value, 1.0, 1.0}},
      {"Vd_QntJaReti", {kBranch, BigDay() - 1.0, product}},
      {"getProdFili", {kBranch, Code("09.", middle, 6), ""}},
      {"GetNrRetGeral", {kBranch, BigDay() - 1.0}},
  };
  const std::vector<RemoteArg> values = RemoteArgs(args.at(method));
  for (auto _ : state) benchmark::DoNotOptimize(Call(s, method, values));
  ReportRows(state);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"pg", "rows"});
  for (int backend : {0, 1})
    for (int rows : {10000, 100000}) b->Args({backend, rows});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

void Slow(benchmark::internal::Benchmark* b) {
  Sizes(b);
  b->Iterations(3);
}

BENCHMARK(BM_Baseline)->Apply(Sizes);
BENCHMARK(BM_MontaPrevReti_First)->Apply(Slow);
BENCHMARK(BM_MontaPrevReti_Reread)->Apply(Slow);
BENCHMARK(BM_GetRetGeral)->Apply(Slow);
BENCHMARK(BM_GetRetGeral_InProcess)->Apply(Slow);
BENCHMARK(BM_Ins_Reti)->Apply(Slow);
BENCHMARK(BM_ServerProcessPeak)->Apply(Sizes)->Iterations(1);
BENCHMARK_CAPTURE(BM_PerLine, Vd_PratoPratoGeral, "Vd_PratoPratoGeral")->Apply(Sizes);
BENCHMARK_CAPTURE(BM_PerLine, GetPosestDia, "GetPosestDia")->Apply(Sizes);
BENCHMARK_CAPTURE(BM_PerLine, Vd_Quantidade, "Vd_Quantidade")->Apply(Sizes);
BENCHMARK_CAPTURE(BM_PerLine, Vd_QntJaReti, "Vd_QntJaReti")->Apply(Sizes);
BENCHMARK_CAPTURE(BM_PerLine, getProdFili, "getProdFili")->Apply(Sizes);
BENCHMARK_CAPTURE(BM_PerLine, GetNrRetGeral, "GetNrRetGeral")->Apply(Sizes);

// --big-day ROWS --database URL [--history DAYS]: builds the day and exits.
int BuildOnly(int argc, char** argv) {
  int rows = 0, history = 0;
  std::string url;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--big-day")
      rows = std::stoi(argv[i + 1]);
    else if (option == "--database")
      url = argv[i + 1];
    else if (option == "--history")
      history = std::stoi(argv[i + 1]);
  }
  if (rows < kRowsPerProduct || url.empty()) {
    std::cerr << "usage: bench_server_day --big-day ROWS --database URL [--history DAYS]\n";
    return 2;
  }
  try {
    std::unique_ptr<Database> db = app::OpenDatabase(url);
    app::ApplicationServer server(*db);
    BuildBigDay(*db, rows, history);
    std::cout << "built " << rows / kRowsPerProduct * kRowsPerProduct << " planning rows of "
              << DateToStr(BigDay(), FormatSettings{}) << " for branch " << kBranch << " and "
              << history << " generated days before it\n";
  } catch (const Exception& e) {
    std::cerr << "bench_server_day: " << e.Message() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace rg

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--big-day") return rg::BuildOnly(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
