#include "withdrawal/Cli_pla08000.h"

#include <memory>

#include "host/HostLibrary.h"
#include "host/OwnedForm.h"
#include "platform/ScopeGuard.h"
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
  // A launch that fails before or while the screen is shown must not leave the
  // hourglass behind either.
  const rg::ScopeExit restoreCursor([] { rg::SetAppCursor(rg::TCursor::Default); });
  if (!boIdCriado) {
    ReplaceInstance(rg::TfrmRetGeral::New());
    boIdCriado = false;
  }
  frmRetGeral->StoreLaunchValues(launch);
  frmRetGeral->ShowModal();
  frmRetGeral->WindowState = rg::TWindowState::wsNormal;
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
