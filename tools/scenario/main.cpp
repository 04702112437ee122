// retgeral-scenario: plays scenario files against the package, headlessly. The command
// line is parsed here alone: CLI11 is slow to compile and no other file needs it.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include "module/Pkg_pla08000.h"
#include "tools/scenario/ScenarioRunner.h"

namespace rg::scenario {
namespace {

namespace fs = std::filesystem;

// The runner starts itself again for each scenario of a directory; the link is the only
// name of the running program that does not depend on how it was started.
fs::path SelfPath(const char* argv0) {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::absolute(argv0) : self;
}

// The command line: `run PATH [--database DB]` and `--help`.
int RunCommandLine(int argc, char** argv, const Launcher& launcher) {
  CLI::App app{
      "Plays scenario files headlessly: a scripted host, database, application server and "
      "dialog answers, the user's steps fed to the screens, and a transcript on standard "
      "output. Exit 0 when every expectation holds, 1 when one fails, 2 for a malformed "
      "scenario.",
      "retgeral-scenario"};
  app.require_subcommand(1);
  std::string path;
  RunOptions options;
  CLI::App* run = app.add_subcommand(
      "run", "Play FILE.json, or every *.json below a directory (each in its own process)");
  run->add_option("path", path, "A scenario file or a directory of them")->required();
  run->add_option("--database", options.demoStore,
                  "The embedded demo's database: sqlite (in memory, the default), postgresql "
                  "(a schema of its own on the server RETGERAL_PG_DSN names, dropped "
                  "afterwards) or postgresql:CONNINFO")
      ->check([](const std::string& choice) {
        try {
          CheckStoreChoice(choice);
          return std::string();
        } catch (const std::invalid_argument& e) {
          return std::string(e.what());
        }
      });
  CLI11_PARSE(app, argc, argv);

  if (fs::is_directory(path))
    return RunScenarioDirectory(path, SelfPath(argv[0]), std::cout, options);
  return RunScenarioFile(path, launcher, std::cout, std::cerr, options);
}

}  // namespace
}  // namespace rg::scenario

int main(int argc, char** argv) {
  return rg::scenario::RunCommandLine(argc, argv,
                                      [](const rg::Variant& launch) { IniProc(launch); });
}
