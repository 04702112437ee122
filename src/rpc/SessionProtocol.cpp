/*
 * Packs the credentials into the sign-in call's positional arguments, takes the session token out
 * of its reply, and converts between a token and the Authorization header's value.
 */
#include "rpc/SessionProtocol.h"

namespace rg {

std::vector<RemoteArg> SignInArgs(const Credentials& credentials) {
  return {{Variant(credentials.operador)},
          {Variant(credentials.secret)},
          {Variant(credentials.branch)}};
}

std::string TokenOfSignIn(const RemoteReply& reply) {
  if (reply.result.IsFault())
    throw ENotSignedIn(ErrorText(ErrorCode::ServerFault, {reply.result.FaultText()}));
  if (!reply.result.IsString() || reply.result.ToString().empty())
    throw ETransportError(ErrorCode::NoSessionToken);
  return reply.result.ToString();
}

std::string BearerValue(std::string_view token) {
  return std::string(kBearerPrefix) + std::string(token);
}

// The view points into the caller's text, which must outlive it. A value shorter than the prefix,
// such as "Bear", fails the comparison and gives an empty view.
std::string_view TokenOfBearer(std::string_view value) {
  if (value.substr(0, kBearerPrefix.size()) != kBearerPrefix) return {};
  return value.substr(kBearerPrefix.size());
}

}  // namespace rg
