// The window's own parts of the schema: the SQL list's menu and keys, the
// keeping of its unsaved lines, deleting and clearing them, the continued
// walk's button, the note on an address that gives no page, the growing
// window and the interval field that takes digits only. They are widgets, so
// they live with the window program, never in a run without a window.
#pragma once

#include <memory>
#include <string>

#include "hiMainForm_1FEF530.h"

class TAddressNote;
class TFactsFollow;
class TListNote;
class TWalkAgainAsk;
class TWindowAccess;
class TWindowGrowth;

class TWindowParts {
 public:
  explicit TWindowParts(TClassMainForm_1FEF530& schema);
  ~TWindowParts();
  TWindowParts(const TWindowParts&) = delete;
  TWindowParts& operator=(const TWindowParts&) = delete;

  // Gone in the reverse order.
  std::unique_ptr<TDropListMenu> DropListMenu;
  std::unique_ptr<TListGuard> ListGuard;
  std::unique_ptr<TDropListEdit> DropListEdit;
  std::unique_ptr<TWalkResume> WalkResume;
  std::unique_ptr<TWalkAgainAsk> WalkAgainAsk;
  std::unique_ptr<TWindowGrowth> Growth;
  std::unique_ptr<TAddressNote> AddressNote;
  std::unique_ptr<TListNote> ListNote;
  std::unique_ptr<TFactsFollow> FactsFollow;
  std::unique_ptr<TWindowAccess> Access;
};

// The schema of the program's window, with its parts.
std::unique_ptr<TClassMainForm_1FEF530> MakeWindowSchema(std::string baseUrl);
