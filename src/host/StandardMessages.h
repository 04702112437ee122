#pragma once
// The host's standard catalogue: the lines every screen finds in msgMensagensPadroes
// unless whoever plays the host gives it others.
#include <string>
#include <string_view>
#include <vector>

namespace rg {

const std::vector<std::string>& StandardMessageLines();

// The host's own text of a standard key, for a screen whose session catalogue lacks it.
std::string StandardMessage(std::string_view key);

}  // namespace rg
