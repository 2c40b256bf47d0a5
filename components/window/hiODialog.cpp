#include "hiODialog.h"

std::unique_ptr<THIODialog::TView> (*THIODialog::MakeView)(THIODialog& dialog) = nullptr;

namespace {

// The name field of the dialog takes at most this many bytes of a name.
constexpr size_t kMaxNameBytes = 261;

}  // namespace

THIODialog::THIODialog() = default;

THIODialog::~THIODialog() = default;

QFileDialog* THIODialog::Dialog() const { return view_ != nullptr ? view_->Dialog() : nullptr; }

void THIODialog::doExecute(TData& d, uint16_t) {
  if (view_ == nullptr && MakeView != nullptr) view_ = MakeView(*this);
  if (view_ == nullptr) {
    SetTailNull(d, onCancel);  // no window: no dialog to confirm
    return;
  }
  std::string name = ReadTextPoint(d, dataFileName, FileName);
  if (name.size() > kMaxNameBytes) name.resize(kMaxNameBytes);
  std::string path;
  switch (view_->Run(name, path)) {
    case TView::TResult::Gone: return;
    case TView::TResult::Cancelled: SetTailNull(d, onCancel); return;
    case TView::TResult::Confirmed: SetTailString(d, onExecute, path); return;
  }
}
