#pragma once
// The platform's variant: one closed value type for launch arrays, remote-call
// arguments and answers, and field values. Conversions follow the platform's rules:
// null reads as an empty text, a text that is no number raises an error naming the
// text, a Boolean true reads as the integer -1 (all bits set).
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

namespace rg {

class DataPacket;
class Variant;
using VariantArray = std::vector<Variant>;

enum class VarType : uint8_t {
  Null,
  Boolean,
  Integer,
  Double,
  String,
  DateTime,
  Array,
  Packet,
  Error
};
const char* VarTypeName(VarType type);  // "Null", "Boolean", "Integer", "Double", ...

// A variant's text seen in place, or nothing. The text is given by value, so that even
// `for (char c : *value.StringIf())` holds no reference to a temporary.
class TextIf {
 public:
  TextIf() = default;
  explicit TextIf(std::string_view text) : text_(text), present_(true) {}
  explicit operator bool() const { return present_; }
  std::string_view operator*() const { return text_; }
  const std::string_view* operator->() const { return &text_; }

 private:
  std::string_view text_;
  bool present_ = false;
};

class Variant {
 public:
  Variant() = default;
  Variant(std::nullptr_t) {}
  Variant(bool value) : type_(VarType::Boolean) { Put(value); }
  Variant(int value) : Variant(static_cast<int64_t>(value)) {}
  Variant(int64_t value) : type_(VarType::Integer) { Put(value); }
  Variant(double value) : type_(VarType::Double) { Put(value); }
  Variant(const char* value) : Variant(std::string_view(value)) {}
  Variant(const std::string& value) : Variant(std::string_view(value)) {}
  Variant(std::string_view value);
  Variant(TDateTime value) : type_(VarType::DateTime) { Put(value.value); }
  Variant(VariantArray items);
  Variant(DataPacket packet);
  // Shares it, no copy. The packet must have been made as a modifiable object: its last
  // holder may take it apart (ReleasePacket).
  explicit Variant(std::shared_ptr<const DataPacket> packet);
  // Values that own nothing, most of a record set's, are copied as their bytes.
  Variant(const Variant& other) {
    if (other.Owns())
      CopyFrom(other);
    else
      CopyBytes(other);
  }
  Variant(Variant&& other) noexcept { MoveFrom(other); }
  Variant& operator=(const Variant& other) {
    if (other.Owns()) return AssignOwner(other);
    if (Owns()) Release();  // not other, which owns nothing
    CopyBytes(other);
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      Clear();
      MoveFrom(other);
    }
    return *this;
  }
  ~Variant() { Clear(); }

  // A server fault carried as a value; every conversion of it raises EServerError.
  static Variant Fault(std::string message);

  VarType Type() const { return type_; }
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
  // The stored text or double without a copy, or nothing when the value is another
  // kind. The text lives in the variant: it is good while the variant is neither changed
  // nor moved.
  TextIf StringIf() const { return type_ == VarType::String ? TextIf(Text()) : TextIf(); }
  const double* DoubleIf() const {
    return type_ == VarType::Double ? reinterpret_cast<const double*>(bytes_) : nullptr;
  }

  // A value written over this one where it stands, as assigning a new variant of it
  // would be but without building that variant aside and copying it in: a reader that
  // fills a row's values in place saves the copy on every value. The text may be one
  // this value holds.
  void SetText(std::string_view text);
  void SetInteger(int64_t value) { Set(VarType::Integer, value); }
  void SetDouble(double value) { Set(VarType::Double, value); }
  void SetDateTime(TDateTime value) { Set(VarType::DateTime, value.value); }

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
  // A value takes 24 bytes: the sets of a large day hold millions. Texts of up to
  // kInlineText bytes, the usual codes and names, live inside it; longer ones on the
  // heap. Arrays, packets and faults are shared pointers placed in the same bytes.
  static constexpr size_t kInlineText = 22;
  static constexpr uint8_t kHeapText = 0xFF;
  using ArrayPtr = std::shared_ptr<const VariantArray>;
  using PacketPtr = std::shared_ptr<const DataPacket>;
  using FaultPtr = std::shared_ptr<const std::string>;
  struct HeapText {
    char* data;
    size_t size;
  };
  [[noreturn]] void CastError(VarType to) const;

  template <typename T>
  void Put(const T& value) {
    static_assert(sizeof(T) <= sizeof bytes_);
    std::memcpy(bytes_, &value, sizeof value);
  }
  template <typename T>
  void Set(VarType type, const T& value) {
    Clear();
    Put(value);
    type_ = type;
  }
  template <typename T>
  T Get() const {
    T value;
    std::memcpy(&value, bytes_, sizeof value);
    return value;
  }
  template <typename Ptr>
  Ptr& Shared() {
    return *std::launder(reinterpret_cast<Ptr*>(bytes_));
  }
  template <typename Ptr>
  const Ptr& Shared() const {
    return *std::launder(reinterpret_cast<const Ptr*>(bytes_));
  }
  std::string_view Text() const {
    if (bytes_[kInlineText] == kHeapText) {
      const HeapText heap = Get<HeapText>();
      return {heap.data, heap.size};
    }
    return {reinterpret_cast<const char*>(bytes_), bytes_[kInlineText]};
  }
  void PutHeapText(std::string_view text);  // a text longer than kInlineText
  void CopyFrom(const Variant& other);
  // True for a heap text, an array, a packet or a fault.
  bool Owns() const {
    return type_ >= VarType::Array ||
           (type_ == VarType::String && bytes_[kInlineText] == kHeapText);
  }
  void CopyBytes(const Variant& other) {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    type_ = other.type_;
  }
  void MoveFrom(Variant& other) noexcept {
    if (other.type_ >= VarType::Array) return MoveShared(other);
    CopyBytes(other);  // a heap text changes hands with its bytes
    other.type_ = VarType::Null;
  }
  Variant& AssignOwner(const Variant& other);
  void MoveShared(Variant& other) noexcept;
  void Clear() noexcept {
    if (Owns()) Release();
    type_ = VarType::Null;
  }
  void Release() noexcept;  // frees a text, array, packet or fault; leaves null

  alignas(8) unsigned char bytes_[23] = {};
  VarType type_ = VarType::Null;
};

Variant VarArrayOf(VariantArray items);
int VarArrayLowBound(const Variant& array);   // always 0
int VarArrayHighBound(const Variant& array);  // length - 1
// True for every string kind the platform knows (there is one here).
inline bool VarIsStr(const Variant& v) {
  return v.IsString();
}
inline bool VarIsArray(const Variant& v) {
  return v.IsArray();
}
inline std::string VarToStr(const Variant& v) {
  return v.ToString();
}

}  // namespace rg
