#pragma once
// The remote surface, declared once: every method of the two server modules with the
// number of arguments it takes. The typed client functions and the application
// server's dispatch table both read this list.
#include <string_view>

namespace rg::srv {

inline constexpr std::string_view kRetGeralModule = "PLA08000.rdmRetGeral";
inline constexpr std::string_view kEstoqueModule = "Est00000.rdmEstoque";

struct RemoteMethod {
  std::string_view module;
  std::string_view name;
  int arity;
};

inline constexpr RemoteMethod kRemoteMethods[] = {
    {kRetGeralModule, "MontaPrevReti", 12},   {kRetGeralModule, "GetRetGeral", 6},
    {kRetGeralModule, "UsaLocalizacao", 1},   {kRetGeralModule, "GetParamPlaneja", 1},
    {kRetGeralModule, "Vd_PratoPratoGeral", 3}, {kRetGeralModule, "getProdFili", 3},
    {kRetGeralModule, "GetPosestDia", 7},     {kRetGeralModule, "Vd_Quantidade", 13},
    {kRetGeralModule, "Vd_QntJaReti", 3},     {kRetGeralModule, "SetRetGeral", 20},
    {kRetGeralModule, "Vd_RetGeral", 5},      {kRetGeralModule, "Ins_Reti", 6},
    {kRetGeralModule, "Ins_Reti_Rat", 6},     {kRetGeralModule, "ProDelConsPlan", 2},
    {kRetGeralModule, "ProDelLista", 1},      {kRetGeralModule, "getServico", 5},
    {kRetGeralModule, "Vd_PratoPrato", 2},    {kRetGeralModule, "Vd_TipoPrato", 5},
    {kRetGeralModule, "Vd_Prato", 6},         {kRetGeralModule, "GetNrRetGeral", 2},
    {kEstoqueModule, "GetParamEstoque", 3},
};

// The entry of `name` in `module`; raises EServerError for a method not in the list.
const RemoteMethod& FindRemoteMethod(std::string_view module, std::string_view name);

}  // namespace rg::srv
