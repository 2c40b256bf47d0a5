// TZeroValidator: what the zero-drop field takes, the same as --zero: a plain
// number (digits, an optional '-' and fraction, no exponent) that fits the
// table's FLOAT column. While the user types, a start of such a number ("",
// "-", "0.") is let stand; anything that can no longer become one is refused.
#pragma once

#include <QValidator>

class TZeroValidator : public QValidator {
 public:
  explicit TZeroValidator(QObject* parent = nullptr);

  State validate(QString& input, int& pos) const override;
  // The text as the walk would take it: a plain number that fits FLOAT.
  static bool Takes(const std::string& text);
};
