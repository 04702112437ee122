/*
 * Stores one value of varying kind in a small tagged buffer and converts it on request. Booleans,
 * numbers, dates and short texts lie in bytes_ itself; longer texts get a heap block of their own,
 * and arrays, packets and faults sit behind shared pointers. type_ decides how the bytes are read
 * and what Release has to free. Conversions that find no answer end in CastError, while the Try
 * forms return an empty optional. Copies of an array or packet share it, so HoldsAlone is asked
 * before its contents are moved out.
 */
#include "platform/Variant.h"

#include <cmath>
#include <limits>
#include <utility>

#include "platform/DataPacket.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Text.h"

namespace rg {

// Packet rows are arrays of these values, so a larger Variant would cost memory in every cell; a
// change of layout stops the build here.
static_assert(sizeof(Variant) == 24);

namespace {

// A short text as at most two overlapping moves of a fixed size: at these sizes the
// library's call costs more than the copy, and a record set's texts are mostly short.
void CopyShort(unsigned char* to, const char* from, size_t size) {
  // With 20 bytes the two moves cover 0 to 15 and 4 to 19. Two moves of 16 reach no further than
  // 32 bytes, so a longer text would be left with a gap in the middle.
  if (size >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + size - 16, from + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else if (size > 0) {
    // For three bytes the indexes are 0, 1 and 2; for two they are 0, 1 and 1; for one all three
    // are 0. No branch on the exact size is needed.
    to[0] = static_cast<unsigned char>(from[0]);
    to[size / 2] = static_cast<unsigned char>(from[size / 2]);
    to[size - 1] = static_cast<unsigned char>(from[size - 1]);
  }
}

}  // namespace

const char* VarTypeName(VarType type) {
  switch (type) {
    case VarType::Null:
      return "Null";
    case VarType::Boolean:
      return "Boolean";
    case VarType::Integer:
      return "Integer";
    case VarType::Double:
      return "Double";
    case VarType::String:
      return "String";
    case VarType::DateTime:
      return "Date";
    case VarType::Array:
      return "Array";
    case VarType::Packet:
      return "Packet";
    case VarType::Error:
      return "Error";
  }
  return "Unknown";
}

// Held read-only, but built as objects that may change, so that their last holder may
// take them apart (ReleaseElement, ReleasePacket).
Variant::Variant(VariantArray items) : type_(VarType::Array) {
  new (bytes_) ArrayPtr(std::make_shared<VariantArray>(std::move(items)));
}

Variant::Variant(DataPacket packet) : type_(VarType::Packet) {
  new (bytes_) PacketPtr(std::make_shared<DataPacket>(std::move(packet)));
}

// Shares the given packet without copying it. While another holder keeps its pointer, HoldsAlone
// is false and ReleasePacket returns a copy.
Variant::Variant(std::shared_ptr<const DataPacket> packet) : type_(VarType::Packet) {
  new (bytes_) PacketPtr(std::move(packet));
}

Variant::Variant(std::string_view text) {
  SetText(text);
}

void Variant::SetText(std::string_view text) {
  // A text inside what this value holds would go with it, so it is copied aside first.
  const auto* first = reinterpret_cast<const unsigned char*>(text.data());
  // The new text is complete in a temporary before the old contents go, so assigning a value a
  // part of its own text works.
  if (Owns() || (type_ == VarType::String && first >= bytes_ && first < bytes_ + sizeof bytes_)) {
    *this = Variant(text);
    return;
  }
  Clear();
  if (text.size() <= kInlineText) {
    CopyShort(bytes_, text.data(), text.size());
    // This byte tells the two forms of text apart: it holds the length of an inline text, or
    // kHeapText when the bytes hold a HeapText instead.
    bytes_[kInlineText] = static_cast<unsigned char>(text.size());
  } else {
    PutHeapText(text);
  }
  type_ = VarType::String;
}

// Leaves type_ to the caller and frees nothing the buffer held before. The block has no closing
// zero, so the stored size is the only record of where the text ends.
void Variant::PutHeapText(std::string_view text) {
  const HeapText heap{new char[text.size()], text.size()};
  std::memcpy(heap.data, text.data(), text.size());
  Put(heap);
  bytes_[kInlineText] = kHeapText;
}

Variant Variant::Fault(std::string message) {
  Variant v;
  new (v.bytes_) FaultPtr(std::make_shared<const std::string>(std::move(message)));
  v.type_ = VarType::Error;
  return v;
}

Variant& Variant::AssignOwner(const Variant& other) {
  if (this == &other) return *this;
  Variant copy(other);  // what can fail happens before this value is given up
  return *this = std::move(copy);
}

// Only for a value that Owns(): the others are copied as their bytes.
void Variant::CopyFrom(const Variant& other) {
  // A heap text is duplicated, as each value deletes its own block; the other kinds only gain one
  // more holder of the same object.
  switch (other.type_) {
    case VarType::String:  // a heap text
      PutHeapText(other.Text());
      break;
    case VarType::Array:
      new (bytes_) ArrayPtr(other.Shared<ArrayPtr>());
      break;
    case VarType::Packet:
      new (bytes_) PacketPtr(other.Shared<PacketPtr>());
      break;
    default:  // a fault
      new (bytes_) FaultPtr(other.Shared<FaultPtr>());
      break;
  }
  type_ = other.type_;
}

// Meant for arrays, packets and faults alone: a value of another kind would fall into the default
// branch and have its bytes taken for a FaultPtr.
void Variant::MoveShared(Variant& other) noexcept {
  switch (other.type_) {
    case VarType::Array:
      new (bytes_) ArrayPtr(std::move(other.Shared<ArrayPtr>()));
      break;
    case VarType::Packet:
      new (bytes_) PacketPtr(std::move(other.Shared<PacketPtr>()));
      break;
    default:
      new (bytes_) FaultPtr(std::move(other.Shared<FaultPtr>()));
      break;
  }
  type_ = other.type_;
  // The moved-from pointer is empty but still an object to be destroyed; this does so and leaves
  // the other value null.
  other.Release();
}

void Variant::Release() noexcept {
  switch (type_) {
    case VarType::String:
      // An inline text owns no memory, so only the heap form is deleted.
      if (bytes_[kInlineText] == kHeapText) delete[] Get<HeapText>().data;
      break;
    case VarType::Array:
      Shared<ArrayPtr>().~ArrayPtr();
      break;
    case VarType::Packet:
      Shared<PacketPtr>().~PacketPtr();
      break;
    case VarType::Error:
      Shared<FaultPtr>().~FaultPtr();
      break;
    default:
      break;
  }
  type_ = VarType::Null;
}

bool Variant::IsNumeric() const {
  return Type() == VarType::Integer || Type() == VarType::Double;
}

void Variant::CastError(VarType to) const {
  // A fault raises its own message whatever conversion was asked for, so the server's error is not
  // hidden behind a complaint about types. Both ways out throw, which is why callers need no
  // return after this call.
  if (IsFault()) throw EServerError(ErrorText(ErrorCode::ServerFault, {FaultText()}));
  std::string detail = std::string("Could not convert variant of type (") + VarTypeName(Type()) +
                       ") into type (" + VarTypeName(to) + ")";
  if (IsString()) detail += ": \"" + std::string(Text()) + "\"";
  throw EVariantTypeCastError(ErrorCode::ValueOfWrongKind, detail);
}

std::string Variant::ToString() const {
  switch (Type()) {
    case VarType::Null:
      return "";
    case VarType::Boolean:
      return Get<bool>() ? "True" : "False";
    case VarType::Integer:
      return IntToStr(Get<int64_t>());
    case VarType::Double:
      return FloatToStr(Get<double>());
    case VarType::String:
      return std::string(Text());
    case VarType::DateTime:
      return DateTimeToStr(TDateTime(Get<double>()));
    default:
      CastError(VarType::String);
  }
}

std::optional<double> Variant::TryToDouble() const {
  switch (Type()) {
    case VarType::Boolean:
      // True counts as -1, here and in TryToInt, not as 1.
      return Get<bool>() ? -1.0 : 0.0;
    case VarType::Integer:
      return static_cast<double>(Get<int64_t>());
    case VarType::Double:
      return Get<double>();
    case VarType::DateTime:
      return Get<double>();
    case VarType::String:
      return TryStrToFloat(Text());
    default:
      return std::nullopt;
  }
}

double Variant::ToDouble() const {
  if (auto d = TryToDouble()) return *d;
  CastError(VarType::Double);
}

std::optional<int64_t> Variant::TryToInt() const {
  switch (Type()) {
    case VarType::Boolean:
      return Get<bool>() ? -1 : 0;
    case VarType::Integer:
      return Get<int64_t>();
    case VarType::String: {
      auto d = TryStrToFloat(Text());
      // The limit lies just below the largest int64_t, about 9.223e18, so llround is not handed a
      // number whose result would not fit.
      if (!d || std::isnan(*d) || std::fabs(*d) > 9.2e18) return std::nullopt;
      return static_cast<int64_t>(std::llround(*d));
    }
    case VarType::Double:
    case VarType::DateTime: {
      const double d = *TryToDouble();
      if (std::isnan(d) || std::fabs(d) > 9.2e18) return std::nullopt;
      // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. A date is rounded the same way,
      // so a time of day past noon can move it to the next whole number.
      return static_cast<int64_t>(std::llround(d));  // the platform rounds, it does not truncate
    }
    default:
      return std::nullopt;
  }
}

int64_t Variant::ToInt() const {
  if (auto i = TryToInt()) return *i;
  CastError(VarType::Integer);
}

bool Variant::ToBool() const {
  switch (Type()) {
    case VarType::Boolean:
      return Get<bool>();
    case VarType::Integer:
      return Get<int64_t>() != 0;
    case VarType::Double:
      return Get<double>() != 0.0;
    case VarType::String: {
      const std::string_view s = Text();
      if (SameText(Trim(s), "true")) return true;
      if (SameText(Trim(s), "false")) return false;
      // Text that is neither word may still be a number, where anything but zero is true. Null and
      // dates have no truth value and raise the cast error.
      if (auto d = TryStrToFloat(s)) return *d != 0.0;
      break;
    }
    default:
      break;
  }
  CastError(VarType::Boolean);
}

TDateTime Variant::ToDateTime() const {
  switch (Type()) {
    case VarType::DateTime:
      return TDateTime(Get<double>());
    case VarType::Integer:
    case VarType::Double:
      return TDateTime(*TryToDouble());
    case VarType::String:
      try {
        return StrToDateTime(Text());
      } catch (const EConvertError&) {
        // The parse error is dropped so that the caller gets the same cast error as for any other
        // kind that is no date.
        break;
      }
    default:
      break;
  }
  CastError(VarType::DateTime);
}

const VariantArray& Variant::AsArray() const {
  if (Type() != VarType::Array) CastError(VarType::Array);
  return *Shared<ArrayPtr>();
}

const DataPacket& Variant::AsPacket() const {
  if (Type() != VarType::Packet) CastError(VarType::Packet);
  return *Shared<PacketPtr>();
}

const std::string& Variant::FaultText() const {
  if (!IsFault())
    throw EVariantTypeCastError(ErrorCode::InternalError, "Variant is not a server fault");
  return *Shared<FaultPtr>();
}

bool Variant::HoldsAlone() const {
  if (type_ == VarType::Array) return Shared<ArrayPtr>().use_count() == 1;
  if (type_ == VarType::Packet) return Shared<PacketPtr>().use_count() == 1;
  return false;
}

Variant Variant::ReleaseElement(size_t index) {
  // Indexing comes first, so a value that is no array or an index out of bounds raises before
  // anything is moved. The array keeps its length afterwards.
  const Variant& element = (*this)[index];
  if (!HoldsAlone()) return element;
  // A moved-from array or packet would still claim its kind; the element is left null.
  return std::exchange(const_cast<Variant&>(element), Variant());
}

DataPacket Variant::ReleasePacket() {
  const DataPacket& packet = AsPacket();
  if (!HoldsAlone()) return packet;
  DataPacket taken = std::move(const_cast<DataPacket&>(packet));
  // The contents have already moved to taken, so dropping the emptied packet loses nothing, and
  // this value becomes null.
  Release();
  return taken;
}

const Variant& Variant::operator[](size_t index) const {
  const VariantArray& items = AsArray();
  // The message treats an empty array apart because size() - 1 would wrap round to a huge number
  // there.
  if (index >= items.size())
    throw EVariantBadIndexError(
        ErrorCode::ValueOfWrongKind,
        "Variant array index " + std::to_string(index) + " out of bounds " +
            (items.empty() ? std::string("(the array is empty)")
                           : "[0.." + std::to_string(items.size() - 1) + "]"));
  return items[index];
}

bool Variant::operator==(const Variant& other) const {
  // Integer 1 equals Double 1.0, but Boolean true equals neither, as its kind differs. Both sides
  // go through double, so large integers can compare equal when they are not: 9007199254740993 and
  // 9007199254740992 do.
  if (IsNumeric() && other.IsNumeric()) return *TryToDouble() == *other.TryToDouble();
  if (Type() != other.Type()) return false;
  switch (Type()) {
    case VarType::Array:
      return AsArray() == other.AsArray();
    case VarType::Packet:
      return AsPacket() == other.AsPacket();
    case VarType::Null:
      return true;
    case VarType::Boolean:
      return Get<bool>() == other.Get<bool>();
    case VarType::String:
      return Text() == other.Text();
    case VarType::DateTime:
      return Get<double>() == other.Get<double>();
    case VarType::Error:
      return FaultText() == other.FaultText();
    default:
      return false;  // numbers are compared above
  }
}

Variant VarArrayOf(VariantArray items) {
  return Variant(std::move(items));
}

int VarArrayLowBound(const Variant& array) {
  // Called only for its check: a value that is no array raises here instead of getting a bound.
  array.AsArray();
  return 0;
}

int VarArrayHighBound(const Variant& array) {
  // An empty array gives -1, so a loop from the low to the high bound runs no times.
  return static_cast<int>(array.ArrayLength()) - 1;
}

}  // namespace rg
