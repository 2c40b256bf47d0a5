/*
 * Adds or divides two operands and keeps the outcome, so varResult can answer later without
 * reading them again.
 */
#include "hiMath.h"

void THIMath::SetDefault(double v) {
  default_ = v;
  result_ = v;
  error_ = false;
}

void THIMath::SendResult() {
  if (ResultType == 0) {
    FireInteger(onResult, RoundToInt32(result_));
  } else {
    FireReal(onResult, result_);
  }
}

void THIMath::doOperation(TData& d, uint16_t) {
  // Op1 first: two unlinked operands take the incoming values in turn.
  const double a = ReadRealPoint(d, dataOp1, Op1);
  const double b = ReadRealPoint(d, dataOp2, Op2);
  if (op_ == TMathOp::Divide && b == 0.0) {
    error_ = true;
    result_ = default_;
    FireNull(onError);
    return;
  }
  // Flag and result are stored before the event fires, so a handler that reads Result sees the new
  // value.
  error_ = false;
  result_ = op_ == TMathOp::Add ? a + b : a / b;
  SendResult();
}

void THIMath::doClear(TData&, uint16_t) {
  result_ = default_;
  error_ = false;
}

void THIMath::varResult(TData& d, uint16_t) {
  // After a failed division this answers NULL although result_ holds the default.
  if (error_) {
    MakeNull(d);
  } else if (ResultType == 0) {
    MakeInteger(d, RoundToInt32(result_));
  } else {
    MakeReal(d, result_);
  }
}
