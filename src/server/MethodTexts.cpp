#include "server/MethodTexts.h"

namespace rg::srv {
namespace {

constexpr MethodText kTexts[] = {
    {"MontaPrevReti", "Abertura da retirada do dia", false},
    {"GetRetGeral", "Atualização da retirada do dia", false},
    {"UsaLocalizacao", "Consulta do controle de estoque por localização da filial", false},
    {"GetParamPlaneja", "Leitura dos parâmetros de planejamento da filial", false},
    {"Vd_PratoPratoGeral", "Verificação dos serviços do produto bloqueados para alteração", false},
    {"getProdFili", "Verificação do controle de estoque do produto na filial", false},
    {"GetPosestDia", "Consulta da posição de estoque do produto no dia", false},
    {"Vd_Quantidade", "Verificação do saldo de estoque para a quantidade", false},
    {"Vd_QntJaReti", "Consulta da quantidade já retirada do produto", false},
    {"SetRetGeral", "Gravação da linha da retirada", true},
    {"Vd_RetGeral", "Verificação dos serviços já retirados no dia", false},
    {"Ins_Reti", "Geração da retirada do dia", true},
    {"Ins_Reti_Rat", "Geração da retirada do dia pelo rateio", true},
    {"ProDelConsPlan", "Exclusão das linhas do planejamento da retirada", true},
    {"ProDelLista", "Exclusão da lista da retirada", true},
    {"getServico", "Consulta dos serviços da filial", false},
    {"Vd_PratoPrato", "Verificação do bloqueio de alteração do serviço", false},
    {"Vd_TipoPrato", "Consulta dos tipos de prato do serviço", false},
    {"Vd_Prato", "Consulta dos pratos do serviço", false},
    {"GetNrRetGeral", "Consulta do último número da retirada", false},
    {"GetParamEstoque", "Leitura dos parâmetros de estoque da filial", false},
};

// Nothing is known of what an unlisted method does, so it is taken to change data.
constexpr MethodText kUnknown{"", "Operação no servidor de aplicação", true};

}  // namespace

const MethodText& TextOfMethod(std::string_view method) {
  for (const MethodText& text : kTexts)
    if (text.method == method) return text;
  return kUnknown;
}

}  // namespace rg::srv
