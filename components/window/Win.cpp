#include "Win.h"

THIWin::THIWin(QWidget* parent) : parent_(parent) {}
THIWin::~THIWin() = default;
void THIWin::Init() {}
