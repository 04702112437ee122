#pragma once
// The host's sentences for the person at the screen, in one place: what failed, in the
// user's words, and what to do. What support needs (a query, a method, the database's
// own message) goes into the error's detail, never into these.
#include <string>
#include <string_view>

#include "platform/ErrorCodes.h"

namespace rg::host_text {

// Anything the screens or the host did not foresee: a fault in the program itself.
inline const std::string kInternalError{TextOf(ErrorCode::InternalError)};

// The server answered, but not in the shape the call expects: most often a server of
// another version of the system.
inline constexpr const char* kUnexpectedAnswer =
    "O servidor de aplicação respondeu de uma forma que o sistema não reconhece, e a operação "
    "foi interrompida. Verifique se o servidor está na mesma versão do sistema; se o erro se "
    "repetir, informe o suporte com os detalhes desta mensagem.";

inline constexpr const char* kNoLookupDatabase =
    "A pesquisa não pode ser feita: nenhum banco de dados foi configurado para as "
    "pesquisas. Informe o banco de dados nas configurações e abra a tela de novo.";
inline constexpr const char* kLookupDatabaseClosed =
    "A pesquisa não pode ser feita: a conexão com o banco de dados foi encerrada. Feche a "
    "tela e abra-a de novo; se o erro se repetir, informe o suporte.";
inline constexpr const char* kLookupFailed =
    "A pesquisa não pôde ser lida do banco de dados. Tente de novo; se o erro se repetir, "
    "informe o suporte com os detalhes desta mensagem.";

// A remote call that got no answer within the call's time-out. `operation` is what the
// person asked for ("Atualização da retirada do dia"); `writes` whether it changes what
// the server stores, so its outcome must be checked before it is repeated.
std::string CallTimedOut(std::string_view operation, int seconds, bool writes);

}  // namespace rg::host_text

namespace rg {

// Raises an Exception with the internal-error sentence and `detail` for support.
[[noreturn]] void RaiseInternalError(const std::string& detail);

}  // namespace rg
