// One arithmetic operation on two operands, fixed per instance.
#pragma once

#include "Share.h"

enum class TMathOp { Add, Divide };

class THIMath {
 public:
  explicit THIMath(TMathOp op) : op_(op) {}

  // ---- properties
  double Op1 = 0.0;    // default of Op1; 0.0 counts as no default
  double Op2 = 0.0;    // default of Op2; 0.0 counts as no default
  int ResultType = 0;  // 0: results go out as Integer, rounded half to even; else Real
  // Value of Result after doClear and after a division by zero; also sets
  // Result and clears the error.
  void SetDefault(double v);
  double Default() const { return default_; }

  // ---- event points
  TPointLink onResult;
  TPointLink onError;  // NULL on a division by zero

  // ---- data points
  TPointLink dataOp1;
  TPointLink dataOp2;

  // ---- methods
  void doOperation(TData& d, uint16_t index);
  void doClear(TData& d, uint16_t index);
  void varResult(TData& d, uint16_t index);

  double Result() const { return result_; }
  bool Failed() const { return error_; }

 private:
  void SendResult();

  TMathOp op_;
  double default_ = 0.0;
  double result_ = 0.0;
  bool error_ = false;
};
