#pragma once
// The entry points of the package Pkg_pla08000, as the host calls them. Their names
// are plain C names, so a host may also find them with dlsym.
#include "platform/Variant.h"

extern "C" {
// Starts screen PLA08000 with the 13 launch values; returns when the screen has closed.
void IniProc(rg::Variant launch);
// The same for a caller that keeps its launch array.
void CriaRetGeral(const rg::Variant& launch);
// Opens screen PLA08002 for one line of screen PLA08000: `packet` holds the header row
// first and, unless `novoRateio`, the distribution rows to start from. Returns when the
// screen has closed.
void CriaRatRetGeral(const rg::Variant& packet, bool novoRateio, bool usaLocalizacao);
}
