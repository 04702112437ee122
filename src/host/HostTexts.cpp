/*
 * Builds the time-out sentence from the coded text table and raises internal errors.
 */
#include "host/HostTexts.h"

#include "platform/Errors.h"

namespace rg {

CodedText host_text::CallTimedOut(std::string_view operation, int seconds, bool writes) {
  // 1 gives "1 segundo"; 0 and 30 take the plural, "30 segundos".
  const std::string waited = std::to_string(seconds) + (seconds == 1 ? " segundo" : " segundos");
  return ErrorText(writes ? ErrorCode::CallTimedOutWrites : ErrorCode::CallTimedOutReads,
                   {std::string(operation), waited});
}

void RaiseInternalError(const std::string& detail) {
  throw Exception(ErrorCode::InternalError, detail);
}

}  // namespace rg
