#include "host/HostTexts.h"

#include "platform/Errors.h"

namespace rg {

std::string host_text::CallTimedOut(std::string_view operation, int seconds, bool writes) {
  std::string text(operation);
  text += " não terminou a tempo: o servidor de aplicação não respondeu em ";
  text += std::to_string(seconds) + (seconds == 1 ? " segundo." : " segundos.");
  text += writes ? " A operação pode ter sido concluída ou não no servidor: atualize a tela "
                   "(Verificar, F5) e confira os dados antes de repeti-la."
                 : " A tela continua com os dados que tinha. Tente de novo em alguns "
                   "instantes; se voltar a acontecer, informe o suporte com os detalhes "
                   "desta mensagem.";
  return text;
}

void RaiseInternalError(const std::string& detail) {
  throw Exception(host_text::kInternalError, detail);
}

}  // namespace rg
