/*
 * Guards the step between receiving a reply and reading it: a caller states the shape it relies
 * on, and a mismatch throws with the method's name and the shape found.
 */
#include "server/Answers.h"

#include <string>

#include "host/HostTexts.h"
#include "platform/Errors.h"

namespace rg::srv {
namespace {
[[noreturn]] void WrongShape(std::string_view method, const std::string& what) {
  throw EServerError(ErrorCode::UnexpectedAnswer,
                     "The server's answer to " + std::string(method) + " " + what);
}
}  // namespace

void ExpectArray(const Variant& answer, size_t length, std::string_view method) {
  if (!answer.IsArray())
    WrongShape(method, std::string("is a ") + VarTypeName(answer.Type()) + ", not an array");
  // Only a minimum: a longer array passes, and the extra elements go unchecked.
  if (answer.ArrayLength() < length)
    WrongShape(method, "has " + std::to_string(answer.ArrayLength()) + " elements, not " +
                           std::to_string(length));
}

void ExpectPacketElement(const Variant& answer, size_t index, std::string_view method) {
  // Has to run before the element is read. Index 1 needs a length of at least 2, so an array of
  // one element is refused here.
  ExpectArray(answer, index + 1, method);
  const Variant& element = answer[index];
  if (!element.IsPacket())
    WrongShape(method, "has a " + std::string(VarTypeName(element.Type())) + " as element " +
                           std::to_string(index) + ", not a data packet");
}

void ExpectPacket(const Variant& answer, std::string_view method) {
  if (!answer.IsPacket())
    WrongShape(method, std::string("is a ") + VarTypeName(answer.Type()) + ", not a data packet");
}

}  // namespace rg::srv
