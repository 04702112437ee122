#pragma once
// The run-time's sentences for the person at the screen, in one place. A value the
// person typed is named, since they can correct it; what support needs (the field, the
// record set, the kinds involved) goes into the error's detail.
#include <string>
#include <string_view>

namespace rg::platform_text {

// Anything the screens or the host did not foresee: a fault in the program itself.
inline constexpr const char* kInternalError =
    "Ocorreu um erro interno e a operação foi interrompida. Tente de novo; se o erro se "
    "repetir, informe o suporte com os detalhes desta mensagem.";

// A value received from elsewhere (the server, the launch) is not of the kind or length
// its use needs: nothing the person typed, so nothing they can correct.
inline constexpr const char* kValueOfWrongKind =
    "Um valor recebido não está na forma esperada e a operação foi interrompida. Tente de "
    "novo; se o erro se repetir, informe o suporte com os detalhes desta mensagem.";

// Data that does not fit the record set meant to hold it is refused whole.
inline constexpr const char* kDataNotLoaded =
    "Os dados recebidos não correspondem ao que a tela espera e não foram carregados. Tente "
    "de novo; se o erro se repetir, informe o suporte com os detalhes desta mensagem.";

inline constexpr const char* kEmptyComparison =
    "Um valor vazio não pode ser comparado a um número ou a uma data: informe um valor.";

// "\"dois\" não é um número inteiro válido." for `what` "um número inteiro válido".
inline std::string NotValid(std::string_view text, std::string_view what) {
  return "\"" + std::string(text) + "\" não é " + std::string(what) + ".";
}

inline std::string MustBeFilled(std::string_view caption) {
  return "\"" + std::string(caption) + "\" deve ser informado.";
}

}  // namespace rg::platform_text
