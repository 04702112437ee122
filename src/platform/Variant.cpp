#include "platform/Variant.h"

#include <cmath>
#include <limits>
#include <utility>

#include "platform/DataPacket.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/Text.h"

namespace rg {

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
Variant::Variant(VariantArray items)
    : value_(ArrayPtr(std::make_shared<VariantArray>(std::move(items)))) {}

Variant::Variant(DataPacket packet)
    : value_(PacketPtr(std::make_shared<DataPacket>(std::move(packet)))) {}
Variant::Variant(std::shared_ptr<const DataPacket> packet) : value_(std::move(packet)) {}

Variant Variant::Fault(std::string message) {
  Variant v;
  v.value_ = FaultValue{std::move(message)};
  return v;
}

VarType Variant::Type() const {
  return static_cast<VarType>(value_.index());
}

bool Variant::IsNumeric() const {
  return Type() == VarType::Integer || Type() == VarType::Double;
}

void Variant::CastError(VarType to) const {
  if (IsFault()) throw EServerError(ErrorText(ErrorCode::ServerFault, {FaultText()}));
  std::string detail = std::string("Could not convert variant of type (") + VarTypeName(Type()) +
                       ") into type (" + VarTypeName(to) + ")";
  if (IsString()) detail += ": \"" + std::get<std::string>(value_) + "\"";
  throw EVariantTypeCastError(ErrorCode::ValueOfWrongKind, detail);
}

std::string Variant::ToString() const {
  switch (Type()) {
    case VarType::Null:
      return "";
    case VarType::Boolean:
      return std::get<bool>(value_) ? "True" : "False";
    case VarType::Integer:
      return IntToStr(std::get<int64_t>(value_));
    case VarType::Double:
      return FloatToStr(std::get<double>(value_));
    case VarType::String:
      return std::get<std::string>(value_);
    case VarType::DateTime:
      return DateTimeToStr(std::get<TDateTime>(value_));
    default:
      CastError(VarType::String);
  }
}

std::optional<double> Variant::TryToDouble() const {
  switch (Type()) {
    case VarType::Boolean:
      return std::get<bool>(value_) ? -1.0 : 0.0;
    case VarType::Integer:
      return static_cast<double>(std::get<int64_t>(value_));
    case VarType::Double:
      return std::get<double>(value_);
    case VarType::DateTime:
      return std::get<TDateTime>(value_).value;
    case VarType::String:
      return TryStrToFloat(std::get<std::string>(value_));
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
      return std::get<bool>(value_) ? -1 : 0;
    case VarType::Integer:
      return std::get<int64_t>(value_);
    case VarType::String: {
      auto d = TryStrToFloat(std::get<std::string>(value_));
      if (!d || std::isnan(*d) || std::fabs(*d) > 9.2e18) return std::nullopt;
      return static_cast<int64_t>(std::llround(*d));
    }
    case VarType::Double:
    case VarType::DateTime: {
      const double d = *TryToDouble();
      if (std::isnan(d) || std::fabs(d) > 9.2e18) return std::nullopt;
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
      return std::get<bool>(value_);
    case VarType::Integer:
      return std::get<int64_t>(value_) != 0;
    case VarType::Double:
      return std::get<double>(value_) != 0.0;
    case VarType::String: {
      const std::string& s = std::get<std::string>(value_);
      if (SameText(Trim(s), "true")) return true;
      if (SameText(Trim(s), "false")) return false;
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
      return std::get<TDateTime>(value_);
    case VarType::Integer:
    case VarType::Double:
      return TDateTime(*TryToDouble());
    case VarType::String:
      try {
        return StrToDateTime(std::get<std::string>(value_));
      } catch (const EConvertError&) {
        break;
      }
    default:
      break;
  }
  CastError(VarType::DateTime);
}

const VariantArray& Variant::AsArray() const {
  if (Type() != VarType::Array) CastError(VarType::Array);
  return *std::get<ArrayPtr>(value_);
}

const DataPacket& Variant::AsPacket() const {
  if (Type() != VarType::Packet) CastError(VarType::Packet);
  return *std::get<PacketPtr>(value_);
}

const std::string& Variant::FaultText() const {
  if (!IsFault())
    throw EVariantTypeCastError(ErrorCode::InternalError, "Variant is not a server fault");
  return std::get<FaultValue>(value_).message;
}

bool Variant::HoldsAlone() const {
  if (const ArrayPtr* array = std::get_if<ArrayPtr>(&value_)) return array->use_count() == 1;
  if (const PacketPtr* packet = std::get_if<PacketPtr>(&value_)) return packet->use_count() == 1;
  return false;
}

Variant Variant::ReleaseElement(size_t index) {
  const Variant& element = (*this)[index];
  if (!HoldsAlone()) return element;
  // A moved-from array or packet would still claim its kind; the element is left null.
  return std::exchange(const_cast<Variant&>(element), Variant());
}

DataPacket Variant::ReleasePacket() {
  const DataPacket& packet = AsPacket();
  if (!HoldsAlone()) return packet;
  DataPacket taken = std::move(const_cast<DataPacket&>(packet));
  value_ = std::monostate();
  return taken;
}

const Variant& Variant::operator[](size_t index) const {
  const VariantArray& items = AsArray();
  if (index >= items.size())
    throw EVariantBadIndexError(
        ErrorCode::ValueOfWrongKind,
        "Variant array index " + std::to_string(index) + " out of bounds " +
            (items.empty() ? std::string("(the array is empty)")
                           : "[0.." + std::to_string(items.size() - 1) + "]"));
  return items[index];
}

bool Variant::operator==(const Variant& other) const {
  if (IsNumeric() && other.IsNumeric()) return *TryToDouble() == *other.TryToDouble();
  if (Type() != other.Type()) return false;
  switch (Type()) {
    case VarType::Array:
      return AsArray() == other.AsArray();
    case VarType::Packet:
      return AsPacket() == other.AsPacket();
    default:
      return value_ == other.value_;
  }
}

Variant VarArrayOf(VariantArray items) {
  return Variant(std::move(items));
}

int VarArrayLowBound(const Variant& array) {
  array.AsArray();
  return 0;
}

int VarArrayHighBound(const Variant& array) {
  return static_cast<int>(array.ArrayLength()) - 1;
}

}  // namespace rg
