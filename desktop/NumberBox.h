#pragma once
// A number box that writes and reads numbers with the back office's regional
// separators ("1.234,50000"), which need not be those of any Qt locale.
#include <QDoubleSpinBox>

#include "platform/Format.h"

namespace rg::desktop {

class NumberBox : public QDoubleSpinBox {
  Q_OBJECT

 public:
  explicit NumberBox(QWidget* parent = nullptr);

  void SetSeparators(char decimalSeparator, char thousandSeparator);

  QString textFromValue(double value) const override;
  double valueFromText(const QString& text) const override;
  QValidator::State validate(QString& text, int& position) const override;

 private:
  std::optional<double> Parse(const QString& text) const;

  FormatSettings format_;
};

}  // namespace rg::desktop
