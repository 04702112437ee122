// retgeral-scenario: plays scenario files against the package, headlessly.
#include "module/Pkg_pla08000.h"
#include "tools/scenario/ScenarioRunner.h"

int main(int argc, char** argv) {
  return rg::scenario::RunCommandLine(argc, argv,
                                      [](const rg::Variant& launch) { IniProc(launch); });
}
