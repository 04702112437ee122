#pragma once
// What each remote method does, in the words of the person at the screen, for the texts
// that must say which operation is under way or did not finish.
#include <string_view>

namespace rg::srv {

struct MethodText {
  std::string_view method;
  std::string_view operation;  // "Atualização da retirada do dia"
  // Whether the call changes what is stored, so that a call whose outcome is unknown
  // must be checked before it is repeated.
  bool writes;
};

// The words of `method` as the remote surface lists them; general ones for a method not
// in the list.
MethodText TextOfMethod(std::string_view method);

}  // namespace rg::srv
