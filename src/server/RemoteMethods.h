#pragma once
// The remote surface, declared once: every method of the two server modules with the
// number of arguments it takes and what it does. The typed client functions, the
// application server's dispatch table and the texts of a call under way all read this
// list.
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
  // What the method does, in the words of the person at the screen, for the texts that
  // must say which operation is under way or did not finish.
  std::string_view operation;
  // Whether the call changes what is stored, so that a call whose outcome is unknown
  // must be checked before it is repeated.
  bool writes;
};

inline constexpr RemoteMethod kRemoteMethods[] = {
    {kRetGeralModule, "MontaPrevReti", 12, 0, "Abertura da retirada do dia", false},
    {kRetGeralModule, "GetRetGeral", 6, 0, "Atualização da retirada do dia", false},
    {kRetGeralModule, "UsaLocalizacao", 1, 0,
     "Consulta do controle de estoque por localização da filial", false},
    {kRetGeralModule, "GetParamPlaneja", 1, 0, "Leitura dos parâmetros de planejamento da filial",
     false},
    {kRetGeralModule, "Vd_PratoPratoGeral", 3, 0,
     "Verificação dos serviços do produto bloqueados para alteração", false},
    {kRetGeralModule, "getProdFili", 3, 0,
     "Verificação do controle de estoque do produto na filial", false},
    {kRetGeralModule, "GetPosestDia", 7, 0, "Consulta da posição de estoque do produto no dia",
     false},
    {kRetGeralModule, "Vd_Quantidade", 13, 0, "Verificação do saldo de estoque para a quantidade",
     false},
    {kRetGeralModule, "Vd_QntJaReti", 3, 0, "Consulta da quantidade já retirada do produto", false},
    {kRetGeralModule, "SetRetGeral", 20, 2, "Gravação da linha da retirada", true},
    {kRetGeralModule, "Vd_RetGeral", 5, 0, "Verificação dos serviços já retirados no dia", false},
    {kRetGeralModule, "Ins_Reti", 6, 4, "Geração da retirada do dia", true},
    {kRetGeralModule, "Ins_Reti_Rat", 6, 4, "Geração da retirada do dia pelo rateio", true},
    {kRetGeralModule, "ProDelConsPlan", 2, kNoBranch,
     "Exclusão das linhas do planejamento da retirada", true},
    {kRetGeralModule, "ProDelLista", 1, kNoBranch, "Exclusão da lista da retirada", true},
    {kRetGeralModule, "getServico", 5, 0, "Consulta dos serviços da filial", false},
    {kRetGeralModule, "Vd_PratoPrato", 2, 0, "Verificação do bloqueio de alteração do serviço",
     false},
    {kRetGeralModule, "Vd_TipoPrato", 5, 0, "Consulta dos tipos de prato do serviço", false},
    {kRetGeralModule, "Vd_Prato", 6, 0, "Consulta dos pratos do serviço", false},
    {kRetGeralModule, "GetNrRetGeral", 2, 0, "Consulta do último número da retirada", false},
    {kEstoqueModule, "GetParamEstoque", 3, 0, "Leitura dos parâmetros de estoque da filial", false},
};

// The entry of `name` in `module`; raises EServerError for a method not in the list.
const RemoteMethod& FindRemoteMethod(std::string_view module, std::string_view name);

}  // namespace rg::srv
