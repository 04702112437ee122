#pragma once
// The host's sentences that are more than one text of the table (src/platform/ErrorCodes.h):
// what failed, in the user's words, and what to do. What support needs (a query, a
// method, the database's own message) goes into the error's detail, never into these.
#include <string>
#include <string_view>

#include "platform/ErrorCodes.h"

namespace rg::host_text {

// A remote call that got no answer within the call's time-out. `operation` is what the
// person asked for ("Atualização da retirada do dia"); `writes` whether it changes what
// the server stores, so its outcome must be checked before it is repeated.
CodedText CallTimedOut(std::string_view operation, int seconds, bool writes);

}  // namespace rg::host_text

namespace rg {

// Raises an Exception with the internal-error sentence and `detail` for support.
[[noreturn]] void RaiseInternalError(const std::string& detail);

}  // namespace rg
