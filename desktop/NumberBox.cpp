/*
 * Formats and parses a decimal spin box with the pair of separators held in format_ instead of the
 * widget's locale; SetSeparators changes the pair and rewrites the text.
 */
#include "desktop/NumberBox.h"

#include <QLineEdit>

namespace rg::desktop {

NumberBox::NumberBox(QWidget* parent) : QDoubleSpinBox(parent) {
  setRange(-1e9, 1e9);
  // Five decimals match the five zeros of the format in textFromValue.
  setDecimals(5);
  setGroupSeparatorShown(true);
}

void NumberBox::SetSeparators(char decimalSeparator, char thousandSeparator) {
  if (decimalSeparator == thousandSeparator) return;  // ambiguous: keep the last good pair
  format_.DecimalSeparator = decimalSeparator;
  format_.ThousandSeparator = thousandSeparator;
  lineEdit()->setText(textFromValue(value()));
}

QString NumberBox::textFromValue(double value) const {
  return QString::fromStdString(FormatFloat("#,##0.00000", value, format_));
}

std::optional<double> NumberBox::Parse(const QString& text) const {
  std::string plain;
  // With '.' as thousand separator "1.234,5" becomes "1234,5" and reads as 1234.5; where the
  // separators stand is not checked.
  for (const char c : text.trimmed().toStdString()) {
    if (c != format_.ThousandSeparator) plain += c;
  }
  if (plain.empty()) return 0.0;
  return TryStrToFloat(plain, format_);
}

double NumberBox::valueFromText(const QString& text) const {
  return Parse(text).value_or(value());
}

QValidator::State NumberBox::validate(QString& text, int&) const {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty() || trimmed == "-" || trimmed.endsWith(QChar(format_.DecimalSeparator)))
    return QValidator::Intermediate;
  const std::optional<double> value = Parse(text);
  if (!value) return QValidator::Invalid;
  // Out of range is Intermediate, not Invalid, so the person can go on editing: 2000000000 may be
  // typed but is not acceptable as it stands.
  return *value >= minimum() && *value <= maximum() ? QValidator::Acceptable
                                                    : QValidator::Intermediate;
}

}  // namespace rg::desktop
