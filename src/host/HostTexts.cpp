#include "host/HostTexts.h"

#include "platform/Errors.h"

namespace rg {

void RaiseInternalError(const std::string& detail) {
  throw Exception(host_text::kInternalError, detail);
}

}  // namespace rg
