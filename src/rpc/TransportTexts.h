#pragma once
// The texts a user reads when the application server cannot be reached or its answer
// cannot be used, all in one place. Each says what failed in the user's words and what
// to do; the method and the technical cause are the error's detail, for whoever is asked
// to look into it.
#include <string>
#include <string_view>

#include "platform/Errors.h"

namespace rg::transport_text {

ETransportError Unreachable(const std::string& address, std::string_view details);
ETransportError NotSent(const std::string& address, std::string_view details);
ETransportError SecureConnectionFailed(const std::string& address, std::string_view details);
ETransportError NotAnApplicationServer(const std::string& address, std::string_view details);
ETransportError Busy(const std::string& address, std::string_view details);
ETransportError Unavailable(const std::string& address, std::string_view details);
ETransportError NoAnswerInTime(const std::string& address, std::string_view details);
ETransportError ConnectionDropped(const std::string& address, std::string_view details);
ETransportError Unreadable(std::string_view details);
ETransportError Refused(std::string_view details);
ETransportError NotConnected(std::string_view serverName);
ETransportError NoTransport(std::string_view details);

}  // namespace rg::transport_text
