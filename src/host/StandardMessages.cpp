/*
 * Keeps the host's built-in catalogue of "key|text" lines, built on first use and shared by both
 * accessors, so the returned reference stays valid while the program runs.
 */
#include "host/StandardMessages.h"

#include "host/Messages.h"

namespace rg {
namespace {

const TMessages& Catalogue() {
  static const TMessages catalogue{{
      "Canc|Confirma o cancelamento?",
      "Conf_Exclusao|Confirma a exclusão do registro?",
      "Sem_Registros|Não há registros para pesquisar.",
  }};
  return catalogue;
}

}  // namespace

const std::vector<std::string>& StandardMessageLines() {
  return Catalogue().Lines;
}

std::string StandardMessage(std::string_view key) {
  return Catalogue().Msg(key);
}

}  // namespace rg
