// Whole screen sessions from many clients at once, through HAProxy: to one server
// instance, then to two (as a ratio to the one), then to two of which one is stopped
// halfway. Needs the cluster scripts/cluster starts, and is skipped without it:
//
//   scripts/cluster build/release/bench/bench_cluster
//
// RETGERAL_LOAD_CLIENTS (64) and RETGERAL_LOAD_SECONDS (30) size the load; every call
// goes to loopback addresses the cluster gives, and every run stops by itself.
// RETGERAL_LOAD_STOP=kill stops the instance with SIGKILL instead of SIGTERM.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "appserver/storage/DemoData.h"
#include "http/HttpTransport.h"
#include "platform/DataPacket.h"
#include "platform/Errors.h"
#include "rpc/SessionProtocol.h"

namespace rg {
namespace {

using Clock = std::chrono::steady_clock;
const std::string kRetGeral = "PLA08000.rdmRetGeral";
const std::string kEstoque = "Est00000.rdmEstoque";

// An empty value counts as unset, so "" comes back for both and ClusterOrSkip can test for the
// cluster with one empty() call.
std::string Env(const char* name, const char* fallback = "") {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// Splits on any run of blanks or line ends; empty text gives an empty list, not a list with one
// empty word.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::pair<std::string, int> HostPort(const std::string& address) {
  const size_t colon = address.rfind(':');
  return {address.substr(0, colon), std::stoi(address.substr(colon + 1))};
}

// Counts of one client, or of a whole run once Load has merged them. Each client thread fills its
// own, so Session and Call add to it without a lock.
struct Tally {
  std::vector<double> latenciesMs;
  long calls = 0, sessions = 0, errors = 0, busy = 0, lostWrites = 0;
  std::string firstError;

  // Appends the other's latencies unsorted, which is why Percentile sorts. The error kept is the
  // first one merged, which need not be the earliest in time.
  void Add(const Tally& other) {
    latenciesMs.insert(latenciesMs.end(), other.latenciesMs.begin(), other.latenciesMs.end());
    calls += other.calls;
    sessions += other.sessions;
    errors += other.errors;
    busy += other.busy;
    lostWrites += other.lostWrites;
    if (firstError.empty()) firstError = other.firstError;
  }
  // Sorts in place, hence not const, and rounds the index down without interpolating: with 200
  // latencies, p = 0.99 gives 0.99 * 199 = 197.01, so index 197. No latencies give 0.
  double Percentile(double p) {
    if (latenciesMs.empty()) return 0;
    std::sort(latenciesMs.begin(), latenciesMs.end());
    return latenciesMs[static_cast<size_t>(p * static_cast<double>(latenciesMs.size() - 1))];
  }
};

// The name must be a field of the packet and the row must exist, since the index is used without a
// check. The result is a reference, so the packet has to outlive its use.
const Variant& FieldOf(const DataPacket& rows, size_t row, std::string_view name) {
  return rows.RowAt(row)[static_cast<size_t>(rows.FieldIndex(name))];
}

// One client: signs in once, then opens the day, reads the branch's parameters,
// changes one row, reads it back and closes the launch, again and again.
class Client {
 public:
  // Throws when connecting or signing in fails; Load then counts one error and that client runs no
  // session at all.
  Client(const std::string& address, int id) : id_(id) {
    HttpTransportOptions options;
    options.callTimeout = std::chrono::seconds(30);
    transport_ = std::make_unique<HttpTransport>(options);
    const auto [host, port] = HostPort(address);
    transport_->Connect(host, port);
    transport_->SignIn({std::string(app::kDemoOperator),
                        Env("RETGERAL_DEMO_SECRET", app::kDefaultDemoSecret.data()), "0001"});
  }
  ~Client() { transport_->Disconnect(); }

  // One pass over the screen. Call throws on a fault, so the first failing step ends the session:
  // the later steps, the two deletes among them, are not sent and the session is not counted,
  // though the calls already made stay in the tally.
  void Session(Tally& tally) {
    const TDateTime day = app::DemoDay();
    RemoteReply opened = Call(tally, kRetGeral, "MontaPrevReti",
                              {{"0001", true},
                               {"", true},
                               {day, true},
                               {"OPER"},
                               {0.0, true},
                               {"", true},
                               {"0001"},
                               {"", true},
                               {"", true},
                               {false},
                               {false},
                               {false}});
    // The server's answers to two of the arguments. They name what this session opened, and are
    // passed on to the read-back and to both deletes.
    const std::string list = opened.refs.at(2).ToString();
    const std::string consumption = opened.refs.at(8).ToString();
    const DataPacket& details = opened.result.AsArray()[0].AsPacket();
    Call(tally, kEstoque, "GetParamEstoque", {{"0001"}, {"S"}, {"10"}});
    Call(tally, kRetGeral, "UsaLocalizacao", {{"0001"}});
    Call(tally, kRetGeral, "GetParamPlaneja", {{"0001"}});
    // The row is found again by its number, not its position, since the second read may order its
    // rows differently.
    const std::string number = FieldOf(details, 0, "NRRETGERAL").ToString();
    // A whole number from 1 to 1000 that differs from the client's previous one, so a stale row is
    // not taken for the new write. Client 1 writes 1 + (7919 + 1) % 1000 = 921 in its first
    // session, then 922. Whole numbers this small are exact in a double, so the comparison below
    // can use ==.
    const double written = 1.0 + static_cast<double>((id_ * 7919 + ++serial_) % 1000);
    Call(tally, kRetGeral, "SetRetGeral", RowWrite(details, written));
    const RemoteReply again =
        Call(tally, kRetGeral, "GetRetGeral",
             {{"0001", true}, {consumption, true}, {list, true}, {day, true}, {"", true}, {false}});
    const DataPacket& reread = again.result.AsArray()[0].AsPacket();
    // Stays false when the row is missing as well as when it holds another quantity, so both count
    // as a lost write. A lost write is no error: the session goes on to its deletes.
    bool found = false;
    for (size_t i = 0; i < reread.RowCount(); ++i)
      if (FieldOf(reread, i, "NRRETGERAL").ToString() == number)
        found = FieldOf(reread, i, "QTRETIRADA").ToDouble() == written;
    if (!found) ++tally.lostWrites;
    Call(tally, kRetGeral, "ProDelConsPlan", {{list, true}, {consumption, true}});
    Call(tally, kRetGeral, "ProDelLista", {{list, true}});
    ++tally.sessions;
  }

 private:
  // SetRetGeral's 20 arguments: the first detail row with a new withdrawn quantity.
  static std::vector<RemoteArg> RowWrite(const DataPacket& rows, double withdrawn) {
    // The arguments go by position, so the order of the add calls is the contract: the action, ten
    // fields of the row, two zeros, the unit value, the new quantity as the 15th, a program code
    // and four empty texts.
    std::vector<RemoteArg> args;
    const auto add = [&args](Variant value) { args.push_back(RemoteArg{std::move(value), false}); };
    add(Variant("UPD"));
    for (const char* field :
         {"NRRETGERAL", "CDFILICPLA", "CDSERVCPLA", "DTCONSPLAN", "CDPRODUTO", "CDTIPOPRAT",
          "CDPRATO", "CDFILAUXPRAT", "CDTIPORETI", "QTPREVISRETI"})
      add(FieldOf(rows, 0, field));
    add(Variant(0.0));
    add(Variant(0.0));
    add(FieldOf(rows, 0, "VRUNILANCTO"));
    add(Variant(withdrawn));
    add(Variant("DIH08000"));
    for (int i = 0; i < 4; ++i) add(Variant(""));
    return args;
  }

  // Times the round trip and records it before looking for a fault, so a faulted reply is in the
  // latencies and in the call count. A call whose transport throws is in neither.
  RemoteReply Call(Tally& tally, const std::string& module, const std::string& method,
                   const std::vector<RemoteArg>& args) {
    const Clock::time_point start = Clock::now();
    RemoteReply reply = transport_->Call(module, method, args);
    tally.latenciesMs.push_back(
        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    ++tally.calls;
    // Turns a fault into an exception, so that Session needs no check after each step and Load
    // counts faults and transport failures in one place.
    if (reply.result.IsFault()) throw EServerError(method + ": " + reply.result.FaultText());
    return reply;
  }

  std::unique_ptr<HttpTransport> transport_;
  int id_;
  long serial_ = 0;
};

// Runs the clients until the time is up; `halfway` runs once, halfway through.
Tally Load(const std::string& address, const std::function<void()>& halfway = {}) {
  const int clients = std::stoi(Env("RETGERAL_LOAD_CLIENTS", "64"));
  const auto duration = std::chrono::seconds(std::stoi(Env("RETGERAL_LOAD_SECONDS", "30")));
  // Fixed before the threads start, so the clients share one deadline and signing in uses up part
  // of it. It is looked at between sessions, so a run lasts until the sessions under way have
  // ended.
  const Clock::time_point end = Clock::now() + duration;
  std::mutex mutex;
  Tally total;
  std::vector<std::thread> threads;
  // The id is captured by value because the loop goes on changing it; the rest is captured by
  // reference and outlives the threads, which are joined before Load returns.
  for (int id = 0; id < clients; ++id)
    threads.emplace_back([&, id] {
      Tally tally;
      try {
        Client client(address, id);
        while (Clock::now() < end) {
          // A failed session is caught inside the loop, so the client stays signed in and begins a
          // new one. A failure outside it, as in signing in, ends the client.
          try {
            client.Session(tally);
          } catch (const Exception& e) {
            ++tally.errors;
            // Busy replies are told by the status in the message text, and are counted among the
            // errors too.
            if (e.Message().find("503") != std::string::npos) ++tally.busy;
            if (tally.firstError.empty()) tally.firstError = e.Message();
            // Keeps a client whose calls fail at once from spinning: it tries at most about 20
            // times a second.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
        }
      } catch (const Exception& e) {
        ++tally.errors;
        if (tally.firstError.empty()) tally.firstError = "sign-in: " + e.Message();
      }
      // Reached after a failed sign-in too, so that its error gets into the total. The lock guards
      // `total`, the one object the threads write in common.
      std::lock_guard lock(mutex);
      total.Add(tally);
    });
  if (halfway) {
    // Whole seconds, halved with the remainder dropped: 30 gives 15 and 5 gives 2. The callback
    // runs on the calling thread while the clients keep working.
    std::this_thread::sleep_for(duration / 2);
    halfway();
  }
  for (std::thread& t : threads) t.join();
  return total;
}

// Left by the one-instance run for the runs after it. It stays 0 when that run was filtered out or
// skipped, and Report then gives no ratio.
double oneInstanceCallsPerSecond = 0;

// The rate covers all calls that got a reply, faulted ones included. With 1,000 calls a second on
// one instance and 1,800 here, ratio_to_one is 1.8.
void Report(benchmark::State& state, Tally& tally, double seconds) {
  const double perSecond = static_cast<double>(tally.calls) / seconds;
  state.counters["calls_per_s"] = perSecond;
  state.counters["p50_ms"] = tally.Percentile(0.50);
  state.counters["p99_ms"] = tally.Percentile(0.99);
  state.counters["sessions"] = static_cast<double>(tally.sessions);
  state.counters["errors"] = static_cast<double>(tally.errors);
  state.counters["http_503"] = static_cast<double>(tally.busy);
  state.counters["lost_writes"] = static_cast<double>(tally.lostWrites);
  if (oneInstanceCallsPerSecond > 0)
    state.counters["ratio_to_one"] = perSecond / oneInstanceCallsPerSecond;
  if (!tally.firstError.empty()) state.SetLabel("first error: " + tally.firstError);
}

bool ClusterOrSkip(benchmark::State& state) {
  if (Env("RETGERAL_CLUSTER_ADDRESS").empty()) {
    state.SkipWithError("no cluster: run under scripts/cluster");
    return false;
  }
  return true;
}

void Measure(benchmark::State& state, const std::string& address,
             const std::function<void()>& halfway = {}) {
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    Tally tally = Load(address, halfway);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The wall time of the whole load, sign-ins and the last sessions included, and the same time
    // the rate is worked out from.
    state.SetIterationTime(seconds);
    Report(state, tally, seconds);
    // Set after Report, so the baseline run shows no ratio to itself.
    if (address == Env("RETGERAL_CLUSTER_ONE"))
      oneInstanceCallsPerSecond = static_cast<double>(tally.calls) / seconds;
  }
}

// The baseline: one instance, through the same proxy.
void BM_OneInstance(benchmark::State& state) {
  if (!ClusterOrSkip(state)) return;
  Measure(state, Env("RETGERAL_CLUSTER_ONE"));
}
// One iteration is a whole load run, and its time is given by hand because the work is done in
// other threads. Registered first, so that the baseline exists when the later runs report.
BENCHMARK(BM_OneInstance)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_TwoInstancesBehindHaproxy(benchmark::State& state) {
  if (!ClusterOrSkip(state)) return;
  Measure(state, Env("RETGERAL_CLUSTER_ADDRESS"));
}
BENCHMARK(BM_TwoInstancesBehindHaproxy)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Last, since it leaves the cluster with one instance: the second is stopped halfway,
// and its clients' calls go on through the first.
void BM_OneOfTwoStoppedHalfway(benchmark::State& state) {
  if (!ClusterOrSkip(state)) return;
  // Needs at least two process ids, in the cluster's order: the second is the one stopped.
  const std::vector<std::string> pids = Words(Env("RETGERAL_CLUSTER_PIDS"));
  const int signal = Env("RETGERAL_LOAD_STOP") == "kill" ? SIGKILL : SIGTERM;
  Measure(state, Env("RETGERAL_CLUSTER_ADDRESS"),
          [&pids, signal] { ::kill(static_cast<pid_t>(std::stol(pids.at(1))), signal); });
}
BENCHMARK(BM_OneOfTwoStoppedHalfway)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace rg

BENCHMARK_MAIN();
