// retgeral-scenario: plays scenario files against the package, headlessly.
#include "tools/scenario/ScenarioRunner.h"

#ifdef RETGERAL_HAVE_PACKAGE
#include "module/Pkg_pla08000.h"
#endif

namespace {

rg::scenario::Launcher PackageLauncher() {
#ifdef RETGERAL_HAVE_PACKAGE
  return [](const rg::Variant& launch) { IniProc(launch); };
#else
  return {};
#endif
}

}  // namespace

int main(int argc, char** argv) {
  return rg::scenario::RunCommandLine(argc, argv, PackageLauncher());
}
