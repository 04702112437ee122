#pragma once
// The remote surface, declared once: every method of the two server modules with the
// number of arguments it takes. The typed client functions and the application
// server's dispatch table both read this list.
#include <string_view>

namespace rg::srv {

inline constexpr std::string_view kRetGeralModule = "PLA08000.rdmRetGeral";
inline constexpr std::string_view kEstoqueModule = "Est00000.rdmEstoque";

// The argument that names the branch a call reads or writes, by 0-based position; the
// server refuses the call unless the session holds a right to that branch. The list-key
// methods name none: their list carries its branch and its operator.
inline constexpr int kNoBranch = -1;

struct RemoteMethod {
  std::string_view module;
  std::string_view name;
  int arity;
  int branchIndex;
};

inline constexpr RemoteMethod kRemoteMethods[] = {
    {kRetGeralModule, "MontaPrevReti", 12, 0},
    {kRetGeralModule, "GetRetGeral", 6, 0},
    {kRetGeralModule, "UsaLocalizacao", 1, 0},
    {kRetGeralModule, "GetParamPlaneja", 1, 0},
    {kRetGeralModule, "Vd_PratoPratoGeral", 3, 0},
    {kRetGeralModule, "getProdFili", 3, 0},
    {kRetGeralModule, "GetPosestDia", 7, 0},
    {kRetGeralModule, "Vd_Quantidade", 13, 0},
    {kRetGeralModule, "Vd_QntJaReti", 3, 0},
    {kRetGeralModule, "SetRetGeral", 20, 2},
    {kRetGeralModule, "Vd_RetGeral", 5, 0},
    {kRetGeralModule, "Ins_Reti", 6, 4},
    {kRetGeralModule, "Ins_Reti_Rat", 6, 4},
    {kRetGeralModule, "ProDelConsPlan", 2, kNoBranch},
    {kRetGeralModule, "ProDelLista", 1, kNoBranch},
    {kRetGeralModule, "getServico", 5, 0},
    {kRetGeralModule, "Vd_PratoPrato", 2, 0},
    {kRetGeralModule, "Vd_TipoPrato", 5, 0},
    {kRetGeralModule, "Vd_Prato", 6, 0},
    {kRetGeralModule, "GetNrRetGeral", 2, 0},
    {kEstoqueModule, "GetParamEstoque", 3, 0},
};

// The entry of `name` in `module`; raises EServerError for a method not in the list.
const RemoteMethod& FindRemoteMethod(std::string_view module, std::string_view name);

}  // namespace rg::srv
