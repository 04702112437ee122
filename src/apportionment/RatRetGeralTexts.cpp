/*
 * Supplies the message catalogue and three SQL texts as lists of lines, each built on the first
 * call and kept for the rest of the run. Callers get a reference to the same const vector, so
 * nothing is copied per call. The queries carry named parameters that receive their values only
 * when they are run.
 */
#include "apportionment/RatRetGeralTexts.h"

namespace rg::ratretgeral {

const std::vector<std::string>& CatalogueLines() {
  // Neighbouring literals with no comma between them form one entry, which is how a long message
  // such as QtRet>Cons spans two lines. A dropped comma would join two messages without a compile
  // error. The saving code asks for messages by these exact keys.
  static const std::vector<std::string> lines = {
      "Excl|Confirma exclusão?",
      "Conf_Rat|Confirma rateio do produto?",
      "ret_dif_cons|Quantidade retirada diferente da quantidade consumida.",
      "ret_maior_cons|Quantidade retirada para os serviços maior que a quantidade consumida.",
      "ret_menor_cons|Quantidade retirada para os serviços menor que a quantidade consumida.",
      "QtRet>Cons|Operação bloqueada! Quantidade retirada para os serviços maior que a "
      "quantidade consumida.",
      "N_qt_reti|Não há quantidade para ser rateada. Quantidade consumida igual à quantidade "
      "retirada",
      "Del_Bloq|Operação bloqueada. Lançamento deve conter no mínimo um ítem.",
      "Serv|Serviço",
      "Serv_Empty|Não há serviço cadastrado.",
      "Serv_Cad|Serviço já cadastrado para o rateio.",
      "Serv_n_cad|Serviço não cadastrado.",
      "Serv_inf|Serviço deve ser informado.",
      "TpPrat|Tipo de Prato",
      "TpPrat_Empty|Não há tipo de prato cadastrado.",
      "TpPrat_inf|Tipo de prato deve ser informado.",
      "TpPrat_n_cad|Tipo de prato não cadastrado.",
      "TpPrat_cad|Tipo de prato já cadastrado para o serviço.",
      "Prato|Prato",
      "Prato_Empty|Não há prato cadastrado.",
      "Prato_Inf|Prato deve ser informado.",
      "Prato_n_cad|Prato não cadastrado.",
      "N_Serv_rat|Operação bloqueada! Nenhum registro marcado para rateio.",
      "Nece_Prod_reti|Operação bloqueada! É necessário que algum produto tenha quantidade "
      "retirada maior que zero.",
      "Prato_Cad|Prato já cadastrado para o tipo de prato.",
      "cds_empty|Operação bloqueada! É necessário que algum serviço seja cadastrado para "
      "realizar o rateio.",
      "DEL_IDPRATPRAT|Operação bloqueada! O serviço não pode ser excluído, pois o bloqueio de "
      "alterações em tipo de prato/prato está selecionado.",
  };
  return lines;
}

const std::vector<std::string>& DishTypeQueryText() {
  // With 'T' in P_TCDTIPOPRAT every dish type comes back and the code no longer matters; any other
  // value leaves just the row whose code equals P_CDTIPOPRAT.
  static const std::vector<std::string> text = {
      "SELECT CDTIPOPRAT, NMTIPOPRAT",
      "  FROM TIPOPRAT",
      " WHERE ((CDTIPOPRAT = :P_CDTIPOPRAT) OR (:P_TCDTIPOPRAT = 'T'))",
      " ORDER BY CDTIPOPRAT",
  };
  return text;
}

const std::vector<std::string>& DishListQueryText() {
  // The parentheses keep the level condition on both the branch's own rows and the 'P' rows.
  static const std::vector<std::string> text = {
      "SELECT CDPRATO, CDFILAUXPRAT, NMPRATO",
      "FROM PRATO",
      "WHERE(CDFILAUXPRAT = :P_CDFILIAL OR CDFILAUXPRAT = 'P') AND",
      "     (CDNVPRATO    = :P_NIVEL)",
      "ORDER BY CDPRATO",
  };
  return text;
}

const std::vector<std::string>& DishCheckQueryText() {
  // Same branch and level conditions as the list query, plus the code; change them together. The
  // name is the second column here but the third there.
  static const std::vector<std::string> text = {
      "SELECT CDPRATO, NMPRATO, CDFILAUXPRAT",
      "FROM PRATO",
      "WHERE (CDPRATO      = :P_CDPRATO) AND",
      "      (CDFILAUXPRAT = :P_CDFILAUXPRAT OR CDFILAUXPRAT = 'P') AND",
      "      (CDNVPRATO    = :P_NIVEL)",
  };
  return text;
}

}  // namespace rg::ratretgeral
