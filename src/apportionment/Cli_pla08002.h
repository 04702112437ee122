#pragma once
// Unit Cli_pla08002: screen PLA08002 and the state the package exports with it.
#include "platform/Variant.h"

namespace rg {
class TfrmRatRetGeral;
}

namespace Cli_pla08002 {

// The current instance of screen PLA08002.
extern rg::TfrmRatRetGeral* frmRatRetGeral;
// True while an instance exists that the next call may reuse.
extern bool boIdCriado;

// Opens screen PLA08002 modally for one product line of screen PLA08000: `packet` holds
// the header row first and, unless `novoRateio`, the distribution rows to start from.
// Returns when the screen has closed; the outcome is in the withdrawal screen's
// boRateioConfirmado and cdsRateioGeral.
void CriaRatRetGeral(const rg::Variant& packet, bool novoRateio, bool usaLocalizacao);

void UnitStartup();
void UnitShutdown();

}  // namespace Cli_pla08002
