/*
 * Builds two read-only tables of text, each on first use, and hands out references to them.
 * Callers pick a message by its key, so a changed key breaks the lookup without a compile error,
 * while the wording can change freely apart from its %s marks. The query is kept as lines per
 * dialect, with the generic one as the source from which the others are derived.
 */
#include "withdrawal/RetGeralTexts.h"

namespace rg::retgeral {

const std::vector<std::string>& CatalogueLines() {
  // Neighbouring literals without a comma between them form one entry, as in DEVE_INV; a comma
  // lost between two entries would silently merge them. Keys that look alike, such as TipoRetiNCad
  // and TIPORETI_NCAD, carry different texts.
  static const std::vector<std::string> lines = {
      "Excl|Confirma exclusão?",
      "TipoReti|Tipo de Retirada",
      "TipoReti_Empty|Não há tipo de retirada cadastrado.",
      "RetGerSuc|Retirada(s) gerada(s) com sucesso.",
      "TipoRetiInf|Tipo de retirada deve ser informado.",
      "TipoRetiNCad|Tipo de retirada não cadastrado.",
      "NConsGer|Não há nenhum produto com quantidade consumida. Impossível gerar retirada.",
      "DEVE_INV|Quantidade devolvida deve ser menor ou igual a soma das quantidades prevista e "
      "extra.",
      "TP_CONSFIXO|Tipo de prato default de consumo fixo deve ser parametrizado.",
      "PRATO_CONSFIXO|Prato default de consumo fixo deve ser parametrizado.",
      "TP_CONSPER|Tipo de prato default de consumo percapita deve ser parametrizado.",
      "PRATO_CONSPER|Prato default de consumo percapita deve ser parametrizado.",
      "SERV_RET|Operação bloqueada! Serviço(s) possui(em) retirada para dia %s : %s",
      "pro_DelConsPlan|Removendo registros temporários...",
      "Prod_Atu|Inclusão bloqueada. Produto não é um produto com controle de estoque.",
      "qt_irreg_prod|Quantidade informada não disponível no estoque.",
      "TIPORETI_NCAD|Não há tipo de retirada padrão cadastrada",
      "Serv_N_est|Operação realizada com restrições! O(s) serviço(s) listado(s) abaixo não "
      "evoluiu(ram) o estoque: %s",
      "prod_empty|Não há produto cadastrado.",
      "prod|Produto",
      "ProdInf|Produto deve ser informado.",
      "Prod_n_cad|Produto não cadastrado.",
      "Prod_Comp|Produto informado não é um produto de estoque.",
      "Prod_cad|Produto já cadastrado para retirada.",
      "Del_Bloq|Operação bloqueada. Lançamento deve conter no mínimo um ítem.",
      "Verif_Prod|Verificando produtos no servidor...",
      "LOTE_CAD|Lote já cadastrado para o produto informado.",
      "RETI_N_GERADA|A retirada automática não foi gerada e existem produtos que controlam lote. "
      "Caso continue, as informações desses produtos serão perdidas e deverão ser recalculas na "
      "próxima vez em que entrar na tela. Deseja abortar a operação?",
      "PROD_PLA_N_RET|Produto já planejado e não possui nenhuma quantidade a ser retirada. "
      "Realize primeiramente a retirada do produto já planejado.",
      "QT_N_INF|Quantidade deve ser informada.",
      "prod_lote|Produto possui mais de um lote. Neste caso, a retirada deverá ser realizada "
      "através da tela \"Retirada (Planejamento)\".",
  };
  return lines;
}

// P_CDPRODUTO is matched against CDARVPROD, not CDPRODUTO, and has no effect when P_TCDPRODUTO is
// 'T'. The parameter names must stay as Vd_Produto sets them.
const DialectTexts& ProductQueryTexts() {
  static const DialectTexts texts = [] {
    const std::vector<std::string> generic = {
        "SELECT CDARVPROD, CDPRODUTO, CDPRODESTO,",
        "       NMPRODUTO, SGUNIDADE, VRFATOCONV,",
        "       CDNVPRODUTO",
        "  FROM PRODUTO P",
        " WHERE (CDNVPRODUTO = :P_CDNVPRODUTO)",
        "   AND ((:P_TCDPRODUTO = 'T') OR (CDARVPROD = :P_CDPRODUTO))",
        "   AND (P.CDPRODUTO = P.CDPRODESTO)",
        "ORDER BY CDARVPROD",
    };
    // The other dialects write two lines without their leading blanks.
    std::vector<std::string> other = generic;
    // Indexes count from 0 in the generic list, so 3 is the FROM line and 4 the WHERE line; a line
    // inserted above them would shift both.
    other[3] = "FROM PRODUTO P";
    other[4] = "WHERE (CDNVPRODUTO = :P_CDNVPRODUTO)";
    // The order follows the members of DialectTexts: generic, oracle, mssql, interbase.
    return DialectTexts{generic, other, other, other};
  }();
  return texts;
}

}  // namespace rg::retgeral
