#pragma once
// The platform's variant: one closed value type for launch arrays, remote-call
// arguments and answers, and field values. Conversions follow the platform's rules:
// null reads as an empty text, a text that is no number raises an error naming the
// text, a Boolean true reads as the integer -1 (all bits set).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/DateTime.h"

namespace rg {

class DataPacket;
class Variant;
using VariantArray = std::vector<Variant>;

enum class VarType { Null, Boolean, Integer, Double, String, DateTime, Array, Packet, Error };
const char* VarTypeName(VarType type);  // "Null", "Boolean", "Integer", "Double", ...

class Variant {
 public:
  Variant() = default;
  Variant(std::nullptr_t) {}
  Variant(bool value) : value_(value) {}
  Variant(int value) : value_(static_cast<int64_t>(value)) {}
  Variant(int64_t value) : value_(value) {}
  Variant(double value) : value_(value) {}
  Variant(const char* value) : value_(std::string(value)) {}
  Variant(std::string value) : value_(std::move(value)) {}
  Variant(std::string_view value) : value_(std::string(value)) {}
  Variant(TDateTime value) : value_(value) {}
  Variant(VariantArray items);
  Variant(DataPacket packet);
  // Shares it, no copy. The packet must have been made as a modifiable object: its last
  // holder may take it apart (ReleasePacket).
  explicit Variant(std::shared_ptr<const DataPacket> packet);

  // A server fault carried as a value; every conversion of it raises EServerError.
  static Variant Fault(std::string message);

  VarType Type() const;
  bool IsNull() const { return Type() == VarType::Null; }
  bool IsString() const { return Type() == VarType::String; }
  bool IsArray() const { return Type() == VarType::Array; }
  bool IsPacket() const { return Type() == VarType::Packet; }
  bool IsFault() const { return Type() == VarType::Error; }
  bool IsNumeric() const;  // Integer or Double

  // Throwing conversions (EVariantTypeCastError, naming both types and the text).
  std::string ToString() const;  // null gives ""
  double ToDouble() const;
  int64_t ToInt() const;
  bool ToBool() const;
  TDateTime ToDateTime() const;
  const VariantArray& AsArray() const;
  const DataPacket& AsPacket() const;
  const std::string& FaultText() const;
  // The stored text or double without a copy, or null when the value is another kind.
  const std::string* StringIf() const { return std::get_if<std::string>(&value_); }
  const double* DoubleIf() const { return std::get_if<double>(&value_); }
  std::string* StringIf() { return std::get_if<std::string>(&value_); }
  double* DoubleIf() { return std::get_if<double>(&value_); }

  // Non-throwing forms.
  std::optional<double> TryToDouble() const;
  std::optional<int64_t> TryToInt() const;

  // Array access, bounds checked (EVariantBadIndexError).
  size_t ArrayLength() const { return AsArray().size(); }
  const Variant& operator[](size_t index) const;

  // For the last user of a large answer: while this variant is the only holder of its
  // array or packet, the element or the packet is moved out (the element left null, the
  // variant left null); otherwise it is copied. Conversions raise as for AsArray and
  // AsPacket.
  Variant ReleaseElement(size_t index);
  DataPacket ReleasePacket();
  // True for an array or packet no other variant shares.
  bool HoldsAlone() const;

  // Exact equality of kind and value (1 and 1.0 are equal: both numeric).
  bool operator==(const Variant& other) const;

 private:
  struct FaultValue {
    std::string message;
    bool operator==(const FaultValue&) const = default;
  };
  using ArrayPtr = std::shared_ptr<const VariantArray>;
  using PacketPtr = std::shared_ptr<const DataPacket>;
  [[noreturn]] void CastError(VarType to) const;

  std::variant<std::monostate, bool, int64_t, double, std::string, TDateTime, ArrayPtr, PacketPtr,
               FaultValue>
      value_;
};

Variant VarArrayOf(VariantArray items);
int VarArrayLowBound(const Variant& array);   // always 0
int VarArrayHighBound(const Variant& array);  // length - 1
// True for every string kind the platform knows (there is one here).
inline bool VarIsStr(const Variant& v) { return v.IsString(); }
inline bool VarIsArray(const Variant& v) { return v.IsArray(); }
inline std::string VarToStr(const Variant& v) { return v.ToString(); }

}  // namespace rg
