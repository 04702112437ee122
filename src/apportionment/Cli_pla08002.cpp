#include "apportionment/Cli_pla08002.h"

#include <memory>

#include "apportionment/RatRetGeral.h"
#include "host/HostLibrary.h"

namespace Cli_pla08002 {

rg::TfrmRatRetGeral* frmRatRetGeral = nullptr;
bool boIdCriado = false;

namespace {
// The application owns the instances: a closed one is never shown again, but it lives
// until the next opening replaces it or the package is unloaded. A plain pointer,
// because the package's shutdown may run after this file's static destructors would
// have.
constinit rg::TfrmRatRetGeral* ownedInstance = nullptr;

void ReplaceInstance(std::unique_ptr<rg::TfrmRatRetGeral> instance) {
  delete ownedInstance;
  ownedInstance = instance.release();
  frmRatRetGeral = ownedInstance;
}
}  // namespace

void CriaRatRetGeral(const rg::Variant& packet, bool novoRateio, bool /*usaLocalizacao*/) {
  rg::SetAppCursor(rg::TCursor::Wait);
  try {
    if (!boIdCriado) {
      ReplaceInstance(rg::TfrmRatRetGeral::New());
      boIdCriado = true;
    }
    frmRatRetGeral->ReceiveLine(packet, novoRateio);
    frmRatRetGeral->WindowState = rg::TWindowState::wsNormal;
  } catch (...) {
    rg::SetAppCursor(rg::TCursor::Default);
    throw;
  }
  rg::SetAppCursor(rg::TCursor::Default);
  frmRatRetGeral->ShowModal();
}

void UnitStartup() {
  boIdCriado = false;
}

void UnitShutdown() {
  ReplaceInstance(nullptr);
  boIdCriado = false;
}

}  // namespace Cli_pla08002
