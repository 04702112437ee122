#pragma once
// The session a call is made in, as the methods see it: who signed in, at which branch,
// under which session id (the digest of its token, never the token).
#include <string>

namespace rg::app {

struct CallSession {
  std::string id;
  std::string op;      // the operator
  std::string branch;  // the user's branch the operator signed in at
};

}  // namespace rg::app
