/*
 * Reads and writes one column of a data set's current record, as typed values, as display or
 * editor text and as text typed by a person. A field keeps no value of its own: reads ask the
 * owner for the current value at the field's index, and the typed setters, Clear and SetText all
 * end in SetValue. That is where the read-only flag, the data set's state and the maximum are
 * checked and the value takes its stored form. SetText first strips thousands separators from text
 * typed into a float field.
 */
#include <cmath>
#include <optional>
#include <string>

#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/FieldValue.h"
#include "platform/Format.h"
#include "platform/Text.h"

namespace rg {

// Holds the owner by reference, so the data set must outlive its fields; the index is the column's
// position in the owner's current record.
TField::TField(TDataSet& owner, FieldDef def, int index)
    : owner_(owner), def_(std::move(def)), index_(index) {}

Variant TField::Value() const {
  return owner_.CurrentValue(index_);
}

bool TField::IsNull() const {
  return owner_.CurrentValue(index_).IsNull();
}

// The maximum is tested on the converted value, so the text "150" set on an integer field with a
// maximum of 100 is refused like the number 150, while 100 itself passes. The owner is written
// last, so a refusal leaves the record as it was.
void TField::SetValue(const Variant& value) {
  if (ReadOnly)
    throw EDatabaseError(ErrorCode::InternalError,
                         owner_.Name() + ": Field '" + def_.name + "' cannot be modified");
  if (owner_.State() != TDataSetState::Edit && owner_.State() != TDataSetState::Insert)
    throw EDatabaseError(ErrorCode::InternalError,
                         owner_.Name() + ": Dataset not in edit or insert mode");
  Variant stored = ToFieldValue(def_, value);
  // A person typing into the grid reaches this one: it speaks of the column's title.
  if (MaxValue && !stored.IsNull() && stored.IsNumeric() && stored.ToDouble() > *MaxValue) {
    const std::string typed = FloatToStr(stored.ToDouble()), maximum = FloatToStr(*MaxValue);
    throw EDatabaseError(ErrorText(ErrorCode::AboveMaximum, {typed, Caption(), maximum}),
                         owner_.Name() + ": value " + typed + " of field '" + def_.name +
                             "' is greater than its maximum " + maximum);
  }
  owner_.WriteCurrentValue(index_, std::move(stored));
}

void TField::Clear() {
  SetValue(Variant());
}

std::string TField::AsString() const {
  const Variant& v = owner_.CurrentValue(index_);
  if (const auto s = v.StringIf()) return std::string(*s);
  return v.ToString();
}

// Null and blank text both read as 0; a caller that must tell null from a real zero asks IsNull
// first.
double TField::AsFloat() const {
  const Variant& v = owner_.CurrentValue(index_);
  if (v.IsNull()) return 0.0;
  if (const auto s = v.StringIf()) return Trim(*s).empty() ? 0.0 : StrToFloat(*s);
  return v.ToDouble();
}

int64_t TField::AsInteger() const {
  const Variant& v = owner_.CurrentValue(index_);
  if (v.IsNull()) return 0;
  if (const auto s = v.StringIf()) return Trim(*s).empty() ? 0 : StrToInt(Trim(*s));
  return v.ToInt();
}

bool TField::AsBoolean() const {
  const Variant& v = owner_.CurrentValue(index_);
  return v.IsNull() ? false : v.ToBool();
}

TDateTime TField::AsDateTime() const {
  const Variant& v = owner_.CurrentValue(index_);
  return v.IsNull() ? TDateTime() : v.ToDateTime();
}

// The text goes to ToFieldValue as it stands: unlike SetText, this does not strip thousands
// separators.
void TField::SetAsString(std::string_view text) {
  SetValue(Variant(text));
}
void TField::SetAsFloat(double value) {
  SetValue(Variant(value));
}
void TField::SetAsInteger(int64_t value) {
  SetValue(Variant(value));
}
void TField::SetAsBoolean(bool value) {
  SetValue(Variant(value));
}
void TField::SetAsDateTime(TDateTime value) {
  SetValue(Variant(value));
}

namespace {

// A field without an edit format starts its editor from the display format less its
// thousands grouping, so the text typed over it reads back (grouping is refused there).
std::string EditPatternOf(std::string_view displayFormat) {
  // "#,##0.00" becomes "###0.00": the same decimals, no grouping.
  std::string pattern(displayFormat);
  std::erase(pattern, ',');
  return pattern;
}

// Dates ignore the format. An integer without one goes straight to text; with one it is formatted
// as a double, like a float.
std::string NumberText(const TField& field, const Variant& v, const std::string& format) {
  if (field.DataType() == FieldType::DateTime) return DateTimeToStr(v.ToDateTime());
  if (field.DataType() == FieldType::Integer && format.empty()) return IntToStr(v.ToInt());
  return format.empty() ? FloatToStr(v.ToDouble()) : FormatFloat(format, v.ToDouble());
}

}  // namespace

std::string TField::DisplayText() const {
  const Variant& v = owner_.CurrentValue(index_);
  if (v.IsNull()) return {};
  switch (def_.type) {
    case FieldType::String:
    case FieldType::FixedString:
      return EditMask.empty() ? AsString() : FormatMaskText(EditMask, AsString());
    case FieldType::Boolean:
      return v.ToBool() ? "True" : "False";
    default:
      return NumberText(*this, v, DisplayFormat);
  }
}

// Leaves EditMask out, so the editor starts from the stored text and not from the masked one that
// DisplayText shows.
std::string TField::EditText() const {
  const Variant& v = owner_.CurrentValue(index_);
  if (v.IsNull()) return {};
  switch (def_.type) {
    case FieldType::String:
    case FieldType::FixedString:
      return AsString();
    case FieldType::Boolean:
      return v.ToBool() ? "True" : "False";
    default:
      return NumberText(*this, v, EditFormat.empty() ? EditPatternOf(DisplayFormat) : EditFormat);
  }
}

namespace {

// The grid shows thousands separators and the user may leave them in, but only where
// they group the integer digits by three: "2.5" typed for two and a half is no 25.
std::optional<std::string> WithoutGrouping(std::string_view text, const FormatSettings& settings) {
  const size_t decimal = text.find(settings.DecimalSeparator);
  const std::string_view integer = text.substr(0, decimal);
  if (integer.find(settings.ThousandSeparator) == std::string_view::npos) return std::string(text);
  // A thousands separator after the decimal one is never grouping, so the whole text is refused.
  if (text.find(settings.ThousandSeparator, integer.size()) != std::string_view::npos)
    return std::nullopt;
  // Leading signs are copied ahead of the groups so that they do not count as digits: "-1,234" has
  // groups of 1 and 3.
  const size_t digits = integer.find_first_not_of("+-");
  std::string plain(integer.substr(0, digits));
  size_t group = 0;
  bool first = true;
  // Runs one step past the last character so that the final group is checked too. With ',' for
  // thousands, "1,234,567" has groups of 1, 3 and 3 and gives "1234567"; "1234,567" fails on its
  // first group of 4, "1,23" on its last of 2, and ",123" on an empty one. Whether the characters
  // are digits is left to the number parser.
  for (size_t i = digits; i <= integer.size(); ++i) {
    if (i == integer.size() || integer[i] == settings.ThousandSeparator) {
      if (group == 0 || group > 3 || (!first && group != 3)) return std::nullopt;
      first = false;
      group = 0;
      continue;
    }
    plain += integer[i];
    ++group;
  }
  if (decimal != std::string_view::npos) plain += text.substr(decimal);
  return plain;
}

}  // namespace

void TField::SetText(std::string_view text) {
  const bool isText = def_.type == FieldType::String || def_.type == FieldType::FixedString;
  // Blanks alone are a value in a text field but mean null in the others. Clear goes through
  // SetValue, so emptying a read-only field is refused as well.
  if (text.empty() || (!isText && Trim(text).empty())) return Clear();
  if (def_.type == FieldType::Float) {
    const std::string typed = Trim(text);
    const FormatSettings& settings = GlobalFormatSettings();
    const std::optional<std::string> plain = WithoutGrouping(typed, settings);
    // A refused grouping and an unreadable number both end as no value here, and so raise the same
    // error, which names the caption and the decimal separator expected.
    const std::optional<double> value = plain ? TryStrToFloat(*plain, settings) : std::nullopt;
    if (!value) {
      throw EConvertError(ErrorText(ErrorCode::NumberForCaption,
                                    {typed, Caption(), std::string(1, settings.DecimalSeparator)}),
                          owner_.Name() + ": '" + typed + "' is not a valid floating point value");
    }
    return SetValue(Variant(*value));
  }
  // Float has been dealt with above; for the other types ToFieldValue reads the text within
  // SetValue.
  SetValue(Variant(text));
}

}  // namespace rg
