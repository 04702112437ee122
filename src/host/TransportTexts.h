#pragma once
// The texts a user reads when the application server cannot be reached or its answer
// cannot be used, all in one place. Each says what failed in the user's words and what
// to do; the method and the technical cause follow after "Detalhes:", for whoever is
// asked to look into it.
#include <string>
#include <string_view>

namespace rg::transport_text {

// Appends the details part to a text.
std::string WithDetails(std::string_view text, std::string_view details);

std::string Unreachable(const std::string& address, std::string_view details);
std::string NotSent(const std::string& address, std::string_view details);
std::string SecureConnectionFailed(const std::string& address, std::string_view details);
std::string NotAnApplicationServer(const std::string& address, std::string_view details);
std::string Busy(const std::string& address, std::string_view details);
std::string Unavailable(const std::string& address, std::string_view details);
std::string NoAnswerInTime(const std::string& address, std::string_view details);
std::string ConnectionDropped(const std::string& address, std::string_view details);
std::string Unreadable(std::string_view details);
std::string Refused(std::string_view details);
std::string NotConnected(std::string_view serverName);
std::string NoTransport(std::string_view details);

}  // namespace rg::transport_text
