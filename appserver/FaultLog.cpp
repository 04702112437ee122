/*
 * Writes a failure to a stream under a fresh id and gives back a text that carries only that id.
 */
#include "appserver/FaultLog.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ostream>

#include "platform/Errors.h"

namespace rg::app {

FaultLog::FaultLog(std::ostream& out) : out_(out) {}

// Unique across the processes of one installation: the process, its start and a count.
std::string FaultLog::NextId() {
  // Taken once, when the first id is asked for, and cut to five digits. Process 412 with its first
  // fault at second 1700012345 gives 412-12345-1, then 412-12345-2.
  static const auto started = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count() %
                              100000;
  char id[48];
  std::snprintf(id, sizeof id, "%ld-%05lld-%llu", static_cast<long>(getpid()),
                static_cast<long long>(started), ++serial_);
  return id;
}

CodedText FaultLog::Record(const std::string& method, const std::exception& failure) {
  const std::string id = NextId();
  // The program's own exceptions may carry a detail beyond their message; any other type logs
  // what().
  const auto* ours = dynamic_cast<const Exception*>(&failure);
  out_ << "retgeral-server: fault " << id << " in " << method << ": "
       << (ours ? ours->DetailOrMessage() : std::string(failure.what())) << std::endl;
  return ErrorText(ErrorCode::ServerFailed, {id});
}

}  // namespace rg::app
