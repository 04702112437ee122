#pragma once
// A remote method's arguments as its body reads them: typed, by position, with a fault
// that names the method and the argument when a value has the wrong kind.
#include <string>
#include <string_view>
#include <vector>

#include "appserver/auth/CallSession.h"
#include "platform/DataPacket.h"
#include "platform/Variant.h"

namespace rg::app {

class Args {
 public:
  Args(std::string_view method, std::vector<Variant>& values, const CallSession& session)
      : method_(method), values_(values), session_(session) {}

  // Who calls: what a method stores as the operator or the user's branch comes from
  // here, never from an argument.
  const CallSession& Session() const { return session_; }

  // Codes arrive padded by fixed-length fields or typed with blanks; they are compared
  // trimmed.
  std::string Code(size_t index, std::string_view what) const;
  // The day alone: a date-time or the real number the platform holds it as.
  TDateTime Day(size_t index, std::string_view what) const;
  double Number(size_t index, std::string_view what) const;
  bool Flag(size_t index, std::string_view what) const;
  const DataPacket& Packet(size_t index, std::string_view what) const;

  // The value as it came, for a body that checks kinds with its own texts.
  const Variant& At(size_t index) const { return values_.at(index); }

  // What goes back to the caller through a by-reference position.
  void Set(size_t index, Variant value) { values_.at(index) = std::move(value); }

  // Raises EServerError "<method>: <message>".
  [[noreturn]] void Fail(const std::string& message) const;

 private:
  [[noreturn]] void Wrong(size_t index, std::string_view what, std::string_view expected) const;

  std::string method_;
  std::vector<Variant>& values_;
  const CallSession& session_;
};

}  // namespace rg::app
