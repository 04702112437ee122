#include "withdrawal/Cli_pla08000.h"

#include <memory>

#include "host/HostLibrary.h"
#include "host/OwnedForm.h"
#include "withdrawal/RetGeral.h"

namespace Cli_pla08000 {

rg::TfrmRetGeral* frmRetGeral = nullptr;
bool boIdCriado = false;
// Constant-initialised, so the package's start-up may run before this file's dynamic
// initialisers.
constinit std::string stVariosLotes;

namespace {
constinit rg::OwnedForm<rg::TfrmRetGeral> ownedInstance;

void ReplaceInstance(std::unique_ptr<rg::TfrmRetGeral> instance) {
  frmRetGeral = ownedInstance.Replace(std::move(instance));
}
}  // namespace

void CriaRetGeral(const rg::Variant& launch) {
  rg::SetAppCursor(rg::TCursor::Wait);
  try {
    if (!boIdCriado) {
      ReplaceInstance(rg::TfrmRetGeral::New());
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
  ReplaceInstance(nullptr);
}

}  // namespace Cli_pla08000
