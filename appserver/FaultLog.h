#pragma once
// A failure the caller cannot act on (the database refused a statement, a slip of the
// server itself) is written to the server's log under an id; the caller reads a Portuguese
// text with that id, never a statement or the database's own words.
#include <exception>
#include <iosfwd>
#include <string>

#include "platform/ErrorCodes.h"

namespace rg::app {

class FaultLog {
 public:
  explicit FaultLog(std::ostream& out);

  // Logs the failure of `method` and answers the text the caller reads.
  CodedText Record(const std::string& method, const std::exception& failure);

 private:
  std::string NextId();

  std::ostream& out_;
  unsigned long long serial_ = 0;
};

}  // namespace rg::app
