#pragma once
// The one wording of a refused number or date pattern: the pattern and the 1-based
// position of the fault, so a caller sees what to fix rather than stray digits.
#include <string>
#include <string_view>

#include "platform/Errors.h"

namespace rg {

[[noreturn]] inline void RaisePatternError(std::string_view pattern, size_t index,
                                           const std::string& what) {
  throw EConvertError(
      ErrorText(ErrorCode::FormatPattern, {std::string(pattern), what, std::to_string(index + 1)}));
}

}  // namespace rg
