// retgeral-server: the application server over SQLite or PostgreSQL, serving JSON-RPC
// over HTTP until it is stopped.
#include <pthread.h>
#include <CLI/CLI.hpp>

#include <csignal>
#include <iostream>

#include "appserver/ApplicationServer.h"
#include "appserver/rpc/HttpRpcServer.h"
#include "appserver/storage/DemoData.h"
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
  return url.substr(0, url.find(':'));
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{
      "Application server of the general withdrawal (modules PLA08000.rdmRetGeral "
      "and Est00000.rdmEstoque)"};
  std::string database = "sqlite:retgeral.db";
  rg::HttpRpcServerOptions options;
  options.port = 8211;
  bool seedDemo = false;
  cli.add_option("--database", database, "sqlite:FILE or postgresql:CONNINFO")
      ->capture_default_str();
  cli.add_option("--bind", options.bindAddress, "address to listen on")->capture_default_str();
  cli.add_option("--port", options.port, "port to listen on (0: any free port)")
      ->capture_default_str();
  cli.add_flag("--seed-demo", seedDemo, "fill an empty database with the demo day");
  CLI11_PARSE(cli, argc, argv);

  try {
    std::unique_ptr<rg::Database> db = rg::app::OpenDatabase(database);
    rg::app::ApplicationServer server(*db);
    if (seedDemo && rg::app::SeedDemo(*db))
      std::cout << "seeded the demo day in the " << DatabaseKind(database) << " database\n";
    const sigset_t signals = StopSignals();
    rg::HttpRpcServer http(server, options);
    const int port = http.Start();
    std::cout << "listening on http://" << options.bindAddress << ":" << port << "/rpc ("
              << DatabaseKind(database) << ")" << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    http.Stop();
  } catch (const rg::Exception& e) {
    std::cerr << "retgeral-server: " << e.Message() << "\n";
    return 1;
  }
  return 0;
}
