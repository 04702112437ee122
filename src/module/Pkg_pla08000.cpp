// The runtime package the host loads: its entry points with plain C names, and the
// start-up and shutdown of its units in the order the host expects.
#include "module/Pkg_pla08000.h"
#include "apportionment/Cli_pla08002.h"
#include "platform/Errors.h"
#include "withdrawal/Cli_pla08000.h"
#include "withdrawal/RetGeral.h"

#define PACKAGE_EXPORT extern "C" __attribute__((visibility("default")))

PACKAGE_EXPORT void IniProc(rg::Variant launch) {
  // The host's variant is ours to keep for the call: a counted copy, released on every
  // path when it goes out of scope.
  const rg::Variant copy = launch;
  Cli_pla08000::CriaRetGeral(copy);
}

PACKAGE_EXPORT void CriaRetGeral(const rg::Variant& launch) {
  Cli_pla08000::CriaRetGeral(launch);
}

PACKAGE_EXPORT void CriaRatRetGeral(const rg::Variant& packet, bool novoRateio,
                                    bool usaLocalizacao) {
  // The host names no line: the one distributed is the open withdrawal screen's.
  if (Cli_pla08000::frmRetGeral == nullptr)
    throw rg::Exception(
        "Screen PLA08002 needs screen PLA08000 open: it distributes one of its lines");
  Cli_pla08002::CriaRatRetGeral(*Cli_pla08000::frmRetGeral, packet, novoRateio, usaLocalizacao);
}

namespace {

// Units start in the order the package uses them (the apportionment unit before the
// withdrawal unit) and shut down in reverse.
struct UnitLifetime {
  UnitLifetime() {
    Cli_pla08002::UnitStartup();
    Cli_pla08000::UnitStartup();
  }
  ~UnitLifetime() {
    Cli_pla08000::UnitShutdown();
    Cli_pla08002::UnitShutdown();
  }
};
const UnitLifetime units;

}  // namespace
