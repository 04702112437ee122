#pragma once
// How a client opens and ends its session on the application server. Sign-in and
// sign-out travel as remote calls of their own module, so the HTTP and in-process
// transports carry them exactly as they carry the screens' calls.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Errors.h"
#include "rpc/RemoteCall.h"

namespace rg {

// A call refused for want of a valid session: none given, one that ended or expired, or
// a sign-in that failed. Nothing was read or stored; over HTTP it answers 401.
class ENotSignedIn : public EServerError {
  using EServerError::EServerError;
};

inline constexpr std::string_view kSessionModule = "Sessao";
// Operator, secret, the user's branch (FiliProc): answers the session token.
inline constexpr std::string_view kSignInMethod = "Login";
// No arguments: ends the session the call is made in.
inline constexpr std::string_view kSignOutMethod = "Logout";

// The HTTP header every call carries its token in, as "Bearer <token>".
inline constexpr std::string_view kAuthorizationHeader = "Authorization";
inline constexpr std::string_view kBearerPrefix = "Bearer ";

struct Credentials {
  std::string operador;
  std::string secret;
  std::string branch;
};

// The sign-in call's arguments, and the token its reply carries: a refusal raises
// ENotSignedIn with the server's text, a reply without a token ETransportError.
std::vector<RemoteArg> SignInArgs(const Credentials& credentials);
std::string TokenOfSignIn(const RemoteReply& reply);

// The header's value for a token.
std::string BearerValue(std::string_view token);
// The token in an Authorization header's value; empty when it is not a bearer token.
std::string_view TokenOfBearer(std::string_view value);

}  // namespace rg
