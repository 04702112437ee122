#pragma once
// Unit Cli_pla08002: screen PLA08002 and the state the package exports with it.
#include "platform/Variant.h"

namespace rg {
class TfrmRatRetGeral;
class WithdrawalLine;
}  // namespace rg

namespace Cli_pla08002 {

// The current instance of screen PLA08002.
extern rg::TfrmRatRetGeral* frmRatRetGeral;
// True while an instance exists that the next call may reuse.
extern bool boIdCriado;

// Opens screen PLA08002 modally for one product line of screen PLA08000, `line`: `packet`
// holds the header row first and, unless `novoRateio`, the distribution rows to start
// from. Returns when the screen has closed; the outcome is in the line's apportionment
// rows and whether it was confirmed.
void CriaRatRetGeral(rg::WithdrawalLine& line, const rg::Variant& packet, bool novoRateio,
                     bool usaLocalizacao);

void UnitStartup();
void UnitShutdown();

}  // namespace Cli_pla08002
