#pragma once
// Unit Cli_pla08000: screen PLA08000 and the state the package exports with it.
#include <string>

#include "platform/Variant.h"

namespace rg {
class TfrmRetGeral;
}

namespace Cli_pla08000 {

// The current instance of screen PLA08000; the package hands it to screen PLA08002 as
// the line to distribute when the host opens that screen.
extern rg::TfrmRetGeral* frmRetGeral;
// Whether the current instance has finished its initial load.
extern bool boIdCriado;
// "N" before each stock-position reading, then whether the product has several lots.
extern std::string stVariosLotes;

// Creates the screen when needed, stores the 13 launch values and shows it modally;
// returns when the screen has been closed.
void CriaRetGeral(const rg::Variant& launch);

void UnitStartup();
void UnitShutdown();

}  // namespace Cli_pla08000
