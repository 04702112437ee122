/*
 * Builds the transport errors, pairing a Portuguese text for the user with a technical detail
 * passed through untouched. What separates the texts is how much they promise about the operation:
 * some state that nothing was stored, some that the outcome is unknown, and the others leave it
 * open. A caller therefore has to pick the function by how far the call got, since the user
 * decides from the text whether to repeat the operation.
 */
#include "rpc/TransportTexts.h"

namespace rg::transport_text {
namespace {

// What a user can do when the outcome of an operation is unknown.
constexpr std::string_view kCheckBeforeRepeating =
    " A operação pode ter sido concluída ou não: confira os dados na tela antes de "
    "repeti-la.";

// The pieces are copied into std::string first because operator+ does not join a std::string with
// a string_view. Spaces and punctuation around the address belong to the two pieces.
std::string At(std::string_view before, const std::string& address, std::string_view after) {
  return std::string(before) + address + std::string(after);
}

ETransportError WithDetails(const std::string& text, std::string_view details) {
  return ETransportError(text, std::string(details));
}

}  // namespace

ETransportError Unreachable(const std::string& address, std::string_view details) {
  return WithDetails(At("Não foi possível conectar ao servidor de aplicação em ", address,
                        ". Verifique se o servidor está no ar e se o endereço e a porta nas "
                        "configurações estão corretos; depois tente de novo."),
                     details);
}

// Opens with the same words as Unreachable but also promises that the operation was not sent and
// nothing was stored, so it fits only a failure that came before the request left.
ETransportError NotSent(const std::string& address, std::string_view details) {
  return WithDetails(At("Não foi possível conectar ao servidor de aplicação em ", address,
                        "; a operação não foi enviada e nada foi gravado. Verifique se o "
                        "servidor está no ar e tente de novo."),
                     details);
}

ETransportError SecureConnectionFailed(const std::string& address, std::string_view details) {
  return WithDetails(At("Não foi possível estabelecer uma conexão segura com o servidor de "
                        "aplicação em ",
                        address,
                        ". Verifique se o servidor usa TLS e se o seu certificado é "
                        "reconhecido por este computador."),
                     details);
}

ETransportError NotAnApplicationServer(const std::string& address, std::string_view details) {
  return WithDetails(At("O serviço em ", address,
                        " não é um servidor de aplicação. Verifique o endereço e a porta nas "
                        "configurações."),
                     details);
}

// Promises that nothing was stored and invites a retry, so it holds only when the server turned
// the operation away without starting it.
ETransportError Busy(const std::string& address, std::string_view details) {
  return WithDetails(At("O servidor de aplicação em ", address,
                        " está ocupado e não atendeu a operação; nada foi gravado. Aguarde "
                        "alguns instantes e tente de novo."),
                     details);
}

// Unlike Busy, this makes no promise about the data. The appended advice begins with a space, so
// the text before it must end its own sentence.
ETransportError Unavailable(const std::string& address, std::string_view details) {
  return WithDetails(
      At("O servidor de aplicação em ", address, " não está disponível no momento.") +
          std::string(kCheckBeforeRepeating),
      details);
}

ETransportError NoAnswerInTime(const std::string& address, std::string_view details) {
  return WithDetails(At("O servidor de aplicação em ", address, " não respondeu a tempo.") +
                         std::string(kCheckBeforeRepeating),
                     details);
}

// The request may have been carried out before the connection fell, hence the advice to check the
// data first.
ETransportError ConnectionDropped(const std::string& address, std::string_view details) {
  return WithDetails(
      At("A conexão com o servidor de aplicação em ", address, " caiu antes da resposta.") +
          std::string(kCheckBeforeRepeating),
      details);
}

ETransportError Unreadable(std::string_view details) {
  return WithDetails(
      "O servidor de aplicação enviou uma resposta que não pôde ser lida. "
      "Verifique se o endereço nas configurações é o do servidor de aplicação "
      "e se o servidor e este programa são da mesma versão.",
      details);
}

ETransportError Refused(std::string_view details) {
  return WithDetails(
      "O servidor de aplicação recusou a operação. Verifique se o servidor e "
      "este programa são da mesma versão.",
      details);
}

// The server's name goes into the detail only; the user's text does not show it.
ETransportError NotConnected(std::string_view serverName) {
  return WithDetails(
      "Não há conexão com o servidor de aplicação. Feche a tela e abra-a de "
      "novo.",
      serverName);
}

ETransportError NoTransport(std::string_view details) {
  return WithDetails("Este programa não está configurado para chamar o servidor de aplicação.",
                     details);
}

}  // namespace rg::transport_text
