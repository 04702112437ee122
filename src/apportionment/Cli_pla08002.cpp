/*
 * Keeps one reusable instance of the apportionment form and shows it modally for each product
 * line. CriaRatRetGeral builds the form when boIdCriado is false, hands it the line and packet,
 * then blocks in ShowModal. UnitShutdown puts null in its place and lowers the flag.
 */
#include "apportionment/Cli_pla08002.h"

#include <memory>

#include "apportionment/RatRetGeral.h"
#include "host/HostLibrary.h"
#include "host/OwnedForm.h"
#include "platform/ScopeGuard.h"

namespace Cli_pla08002 {

rg::TfrmRatRetGeral* frmRatRetGeral = nullptr;
bool boIdCriado = false;

namespace {
constinit rg::OwnedForm<rg::TfrmRatRetGeral> ownedInstance;

void ReplaceInstance(std::unique_ptr<rg::TfrmRatRetGeral> instance) {
  frmRatRetGeral = ownedInstance.Replace(std::move(instance));
}
}  // namespace

void CriaRatRetGeral(rg::WithdrawalLine& line, const rg::Variant& packet, bool novoRateio,
                     bool /*usaLocalizacao*/) {
  {
    // The hourglass covers the preparation only, however it ends; the screen is shown
    // with the usual cursor.
    rg::SetAppCursor(rg::TCursor::Wait);
    const rg::ScopeExit restoreCursor([] { rg::SetAppCursor(rg::TCursor::Default); });
    if (!boIdCriado) {
      ReplaceInstance(rg::TfrmRatRetGeral::New());
      // Raised only after New returns: if building throws, the flag stays false and the next call
      // builds again.
      boIdCriado = true;
    }
    frmRatRetGeral->ReceiveLine(line, packet, novoRateio);
    frmRatRetGeral->WindowState = rg::TWindowState::wsNormal;
  }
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
