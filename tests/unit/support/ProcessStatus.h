#pragma once
// A memory figure of a running process, read from its status file under /proc.
#include <fstream>
#include <string>
#include <string_view>

namespace rg {

// Kilobytes of the line `key` ("VmRSS", "VmHWM") of process `pid` ("self" for this one);
// -1 when the process or the line is not there.
inline long StatusKilobytes(std::string_view key, const std::string& pid = "self") {
  std::ifstream status("/proc/" + pid + "/status");
  const std::string prefix = std::string(key) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  return -1;
}

}  // namespace rg
