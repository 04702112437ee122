#pragma once
// One session for the connections of a process that sign in to the same server as the
// same operator, with the same secret, for the same branch. A screen opens its three
// connections one after the other, and every sign-in costs the server a password hash
// (about 0.13 s): the first connection signs in, the others take its token, and the
// session ends with the last connection that holds it.
#include <functional>
#include <string>

#include "rpc/SessionProtocol.h"

namespace rg {

class SharedSessions {
 public:
  // The token of the session open under `credentials` at `address`, held once more; when
  // there is none, `signIn` opens one. What `signIn` raises is raised here, and nothing is
  // held.
  static std::string Join(const std::string& address, const Credentials& credentials,
                          const std::function<std::string()>& signIn);
  // Lets go of the token; true when no connection holds it any more, and the caller
  // ends the session.
  static bool Leave(const std::string& token);
  // The server no longer knows the token (the session expired or was ended): later
  // sign-ins open a new session; the connections that hold it let go as they close.
  static void Forget(const std::string& token);
};

}  // namespace rg
