#pragma once
// The platform's error types. Every error the run-time raises is one of these, each
// with a message a user can read and the code of that message in the one table of
// error texts; `EAbort` is the silent one that only unwinds.
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/ErrorCodes.h"

namespace rg {

class Exception : public std::runtime_error {
 public:
  // A text of its own, not in the table: a screen's catalogue sentence.
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  // `message` tells the user what failed and what to do; `detail` holds what support
  // needs to find the cause (a call, a statement, the system's own words), shown apart.
  Exception(const std::string& message, std::string detail)
      : std::runtime_error(message), detail_(std::move(detail)) {}
  // A text of the table (src/platform/ErrorCodes.h), its arguments filled in.
  explicit Exception(CodedText text, std::string detail = {})
      : std::runtime_error(text.text), code_(text.code), detail_(std::move(detail)) {}
  explicit Exception(ErrorCode code, std::string detail = {})
      : Exception(ErrorText(code), std::move(detail)) {}
  // What failed, whatever the wording: ErrorCode::None for a screen's own sentence.
  ErrorCode Code() const { return code_; }
  std::string Message() const { return what(); }
  // The code and the message together, for an error that passes this one on.
  CodedText CodedMessage() const { return {code_, what()}; }
  const std::string& Detail() const { return detail_; }
  // What support reads, and what an error that wraps this one for support quotes.
  std::string DetailOrMessage() const { return detail_.empty() ? Message() : detail_; }

 private:
  ErrorCode code_ = ErrorCode::None;
  std::string detail_;
};

// Abandons the operation in progress without a message; the dispatcher swallows it.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

// A text, number or date that cannot be read as the value asked for.
class EConvertError : public Exception {
  using Exception::Exception;
};

class EVariantError : public Exception {
  using Exception::Exception;
};
class EVariantTypeCastError : public EVariantError {
  using EVariantError::EVariantError;
};
class EVariantBadIndexError : public EVariantError {
  using EVariantError::EVariantError;
};

// Record sets: unknown fields, wrong states, refused loads.
class EDatabaseError : public Exception {
  using Exception::Exception;
};

// A filter text that does not parse or names an unknown field.
class EFilterError : public EDatabaseError {
  using EDatabaseError::EDatabaseError;
};

// Typed JSON that does not decode; the message carries the JSON path.
class EJsonError : public Exception {
  using Exception::Exception;
};

// The application server answered with a fault; the message is the server's own text.
class EServerError : public Exception {
  using Exception::Exception;
};

// The application server could not be reached or answered something unreadable.
class ETransportError : public Exception {
  using Exception::Exception;
};

// The application server took the call but gave no answer within the call's time-out:
// what it did with the call is unknown.
class ETransportTimeout : public ETransportError {
  using ETransportError::ETransportError;
};

// Raises EAbort: the platform's way to stop an operation silently.
[[noreturn]] inline void Abort() {
  throw EAbort();
}

}  // namespace rg
