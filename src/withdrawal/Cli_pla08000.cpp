#include "withdrawal/Cli_pla08000.h"

#include <memory>

#include "host/HostLibrary.h"
#include "withdrawal/RetGeral.h"

namespace Cli_pla08000 {

rg::TfrmRetGeral* frmRetGeral = nullptr;
bool boIdCriado = false;
std::string stVariosLotes;

namespace {
// The application owns the instances: the one in use stays alive until a later launch
// replaces it or the package is unloaded, so a closed screen is never shown again but
// its stock connections live as long as it does.
std::unique_ptr<rg::TfrmRetGeral>& OwnedInstance() {
  static std::unique_ptr<rg::TfrmRetGeral> instance;
  return instance;
}
}  // namespace

void CriaRetGeral(const rg::Variant& launch) {
  rg::SetAppCursor(rg::TCursor::Wait);
  try {
    if (!boIdCriado) {
      OwnedInstance() = rg::TfrmRetGeral::Create();
      frmRetGeral = OwnedInstance().get();
      boIdCriado = false;
    }
    frmRetGeral->StoreLaunchValues(launch);
    frmRetGeral->ShowModal();
    frmRetGeral->WindowState = rg::TWindowState::wsNormal;
  } catch (...) {
    // A launch that fails before or while the screen is shown must not leave the
    // hourglass behind.
    rg::SetAppCursor(rg::TCursor::Default);
    throw;
  }
  rg::SetAppCursor(rg::TCursor::Default);
}

void UnitStartup() {
  boIdCriado = false;
  stVariosLotes.clear();
}

void UnitShutdown() {
  stVariosLotes.clear();
  frmRetGeral = nullptr;
  OwnedInstance().reset();
}

}  // namespace Cli_pla08000
