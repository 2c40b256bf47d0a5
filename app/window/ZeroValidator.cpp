#include "ZeroValidator.h"

#include <QRegularExpression>

#include "hiDropRow.h"

TZeroValidator::TZeroValidator(QObject* parent) : QValidator(parent) {}

bool TZeroValidator::Takes(const std::string& text) {
  return THIDropRow::IsPlainDecimal(text) && THIDropRow::FitsFloat(text);
}

QValidator::State TZeroValidator::validate(QString& input, int&) const {
  const std::string text = input.toStdString();
  if (Takes(text)) return Acceptable;
  // Digits more only make the magnitude larger: a number too large stays so.
  if (THIDropRow::IsPlainDecimal(text)) return Invalid;
  static const QRegularExpression start(QStringLiteral("^-?[0-9]*\\.?[0-9]*$"));
  return start.match(input).hasMatch() ? Intermediate : Invalid;
}
