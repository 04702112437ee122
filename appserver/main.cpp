// retgeral-server: the application server over SQLite or PostgreSQL, serving JSON-RPC
// over HTTP until it is stopped; `retgeral-server operator ...` manages who may sign in.
#include <arpa/inet.h>
#include <pthread.h>
#include <sys/resource.h>
#include <CLI/CLI.hpp>

#include <csignal>
#include <fstream>
#include <iostream>
#include <mutex>

#include "appserver/ApplicationServer.h"
#include "appserver/auth/Operators.h"
#include "appserver/cli/SecretInput.h"
#include "appserver/rpc/HttpRpcServer.h"
#include "appserver/storage/DemoData.h"
#include "appserver/storage/Schema.h"
#include "platform/Errors.h"

namespace {

// Blocked before any thread starts, so every thread inherits the mask and the signal is
// taken by sigwait in the main thread, where stopping the server is safe.
sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

// The database is named by scheme alone: a PostgreSQL conninfo may hold a password.
std::string DatabaseKind(const std::string& url) {
  // postgresql:host=db gives postgresql. Text without a colon would come back whole, but main
  // calls this only after OpenDatabase has accepted the URL.
  return url.substr(0, url.find(':'));
}

bool IsLoopback(const std::string& address) {
  in_addr v4{};
  if (::inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (::inet_pton(AF_INET6, address.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  // inet_pton takes only numeric addresses, so this one name is compared as text; any other host
  // name counts as not loopback and brings the warning in main.
  return address == "localhost";
}

// Idle connections cost a descriptor each; the default soft limit would cap them first.
void RaiseDescriptorLimit() {
  rlimit limit{};
  // Only the soft limit moves, up to the hard one, which needs no privilege. A failure is ignored
  // and the server runs with the limit it had.
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// One line a call, written whole even when several workers log at once.
class AccessLog {
 public:
  explicit AccessLog(const std::string& where) {
    // The words - and none are not file names. Anything else is opened for appending, so a restart
    // keeps the earlier lines.
    if (where != "-" && where != "none") {
      file_.open(where, std::ios::app);
      if (!file_) throw rg::Exception(rg::ErrorText(rg::ErrorCode::CannotOpenAccessLog, {where}));
    }
    out_ = where == "none" ? nullptr : where == "-" ? &std::cerr : &file_;
  }
  std::function<void(const std::string&)> Sink() {
    // With none, callers get an empty function, not one that discards its lines.
    if (out_ == nullptr) return {};
    // The closure holds this, so the AccessLog must outlive whoever keeps the function.
    return [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      *out_ << line << '\n' << std::flush;
    };
  }

 private:
  std::ofstream file_;
  std::ostream* out_ = nullptr;
  std::mutex mutex_;
};

// Filled in while the command line is parsed. An empty action means that no operator subcommand
// was given, and main then starts the server.
struct OperatorCommand {
  std::string action;  // add, passwd, disable
  std::string code;
  std::vector<std::string> branches;
};

void AddOperatorCommand(CLI::App& cli, OperatorCommand& command) {
  CLI::App* op = cli.add_subcommand(
      "operator", "manage operators; the secret is read from the terminal or standard input");
  // Exactly one of add, passwd and disable must follow the word operator.
  op->require_subcommand(1);
  const auto withCode = [&](CLI::App* sub) {
    sub->add_option("code", command.code, "operator code")->required();
    // Runs during parsing when this subcommand was chosen; the stored name is what
    // RunOperatorCommand compares. sub is captured by value because the parameter is gone by then,
    // while command belongs to the caller and must live until parsing ends.
    sub->callback([&command, sub] { command.action = sub->get_name(); });
  };
  CLI::App* add = op->add_subcommand("add", "add an operator with rights to branches");
  withCode(add);
  // A new operator needs at least one branch; for passwd the option may be left out.
  add->add_option("--branch", command.branches, "a branch the operator may use (repeatable)")
      ->required();
  CLI::App* passwd = op->add_subcommand(
      "passwd", "change an operator's secret (and its branches, when given); ends its sessions");
  withCode(passwd);
  passwd->add_option("--branch", command.branches, "replace the operator's branches");
  withCode(op->add_subcommand("disable", "stop an operator from signing in; ends its sessions"));
}

void RunOperatorCommand(rg::Database& db, const OperatorCommand& command) {
  // Creates missing tables here as well, so an operator can be added before the server has ever
  // run on this database.
  rg::app::EnsureSchema(db);
  if (command.action == "add") {
    rg::app::AddOperator(db, command.code, rg::app::ReadNewSecret(), command.branches);
  } else if (command.action == "passwd") {
    rg::app::ChangeSecret(db, command.code, rg::app::ReadNewSecret());
    // An empty list must not reach SetBranches, which would delete the operator's rights and
    // insert none.
    if (!command.branches.empty()) rg::app::SetBranches(db, command.code, command.branches);
  } else {
    // Only disable is left, since the parser accepts no other name. It asks for no secret.
    rg::app::DisableOperator(db, command.code);
  }
  std::cout << "operator " << command.code << ": " << command.action << " done\n";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{
      "Application server of the general withdrawal (modules PLA08000.rdmRetGeral "
      "and Est00000.rdmEstoque)"};
  std::string database = "sqlite:retgeral.db";
  rg::HttpRpcServerOptions options;
  options.port = 8211;
  // The application server serialises its own database work; sign-ins check secrets
  // beside it.
  options.serializeCalls = false;
  bool seedDemo = false;
  std::string demoSecret(rg::app::kDefaultDemoSecret);
  // The same 8 hours that SessionPolicy holds by default, in minutes; main always passes this
  // value on.
  int sessionIdleMinutes = 480;
  OperatorCommand command;
  std::string accessLog = "-";
  size_t requestTimeoutSeconds = 10;
  cli.add_option("--database", database, "sqlite:FILE or postgresql:CONNINFO")
      ->capture_default_str();
  cli.add_option("--bind", options.bindAddress, "address to listen on")->capture_default_str();
  cli.add_option("--port", options.port, "port to listen on (0: any free port)")
      ->capture_default_str();
  cli.add_flag("--seed-demo", seedDemo,
               "fill an empty database with the demo day and its operator OPER");
  cli.add_option("--demo-secret", demoSecret, "the secret --seed-demo gives the operator OPER")
      ->capture_default_str();
  cli.add_option("--session-idle-minutes", sessionIdleMinutes,
                 "minutes without calls after which a session expires")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  cli.add_option("--tls-cert", options.tls.certificateFile,
                 "PEM certificate chain; with --tls-key the server speaks only TLS");
  cli.add_option("--tls-key", options.tls.keyFile, "PEM private key of the certificate");
  cli.add_option("--threads", options.threads, "requests answered at once")->capture_default_str();
  cli.add_option("--max-connections", options.maxConnections, "connections open at once")
      ->capture_default_str();
  cli.add_option("--max-request-bytes", options.maxRequestBytes, "largest request body accepted")
      ->capture_default_str();
  cli.add_option("--request-timeout", requestTimeoutSeconds,
                 "seconds a whole request may take to arrive")
      ->capture_default_str();
  cli.add_option("--access-log", accessLog,
                 "file to append one line per call to; - for stderr, none")
      ->capture_default_str();
  AddOperatorCommand(cli, command);
  // The macro returns from main itself on a parse error or a help request, so nothing below runs
  // with half-read options.
  CLI11_PARSE(cli, argc, argv);
  // Operator commands end here, ahead of the TLS check and the access log; of the server's options
  // only --database bears on them.
  if (!command.action.empty()) {
    try {
      std::unique_ptr<rg::Database> db = rg::app::OpenDatabase(database);
      RunOperatorCommand(*db, command);
      return 0;
    } catch (const rg::Exception& e) {
      std::cerr << "retgeral-server: " << e.Message() << "\n";
      return 1;
    }
  }
  // True when just one of the pair was given: a certificate without a key compares false with
  // true. Both or neither pass. Status 2 marks wrong usage, where 1 marks a failure at work.
  if (options.tls.certificateFile.empty() != options.tls.keyFile.empty()) {
    std::cerr << "retgeral-server: --tls-cert and --tls-key go together\n";
    return 2;
  }
  const bool tls = !options.tls.certificateFile.empty();
  // A warning only: the server still starts.
  if (!tls && !IsLoopback(options.bindAddress))
    std::cerr << "retgeral-server: warning: listening on " << options.bindAddress
              << " without TLS; calls and their data cross the network in the clear "
                 "(give --tls-cert and --tls-key)\n";
  options.requestTimeout = std::chrono::seconds(requestTimeoutSeconds);

  try {
    // The order of declarations in this block is also the reverse order of destruction: the HTTP
    // server goes first, then the application server, then the database and the log they rely on.
    AccessLog log(accessLog);
    options.accessLog = log.Sink();
    RaiseDescriptorLimit();
    std::unique_ptr<rg::Database> db = rg::app::OpenDatabase(database);
    rg::app::SessionPolicy policy;
    policy.idleLifetime = std::chrono::minutes(sessionIdleMinutes);
    rg::app::ApplicationServer server(*db, std::cerr, policy);
    // Must follow the server's construction, which creates the tables. SeedDemo answers false for
    // a database that already holds branches, and then no line is printed.
    if (seedDemo && rg::app::SeedDemo(*db, demoSecret))
      std::cout << "seeded the demo day in the " << DatabaseKind(database) << " database\n";
    // Clears what expired while no server was running, before the first call is accepted.
    server.Sweep();
    const sigset_t signals = StopSignals();
    rg::HttpRpcServer http(server, options);
    // The answered port is the one printed, since with --port 0 the option does not tell which
    // port was taken.
    const int port = http.Start();
    // endl flushes, so a program reading this output through a pipe sees the address at once.
    std::cout << "listening on " << (tls ? "https" : "http") << "://" << options.bindAddress << ":"
              << port << "/rpc (" << DatabaseKind(database) << ")" << std::endl;
    int received = 0;
    // The main thread rests here until SIGINT or SIGTERM arrives; either one leads to the same
    // orderly stop and status 0.
    sigwait(&signals, &received);
    http.Stop();
  } catch (const rg::Exception& e) {
    std::cerr << "retgeral-server: " << e.Message() << "\n";
    return 1;
  }
  return 0;
}
