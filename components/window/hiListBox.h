// hiListBox: the scrolling list of text lines; its view is a TLineView (a
// QListView that lays out no row).
#pragma once

#include <cstdint>
#include <memory>

#include "LWinList.h"

class THIListBox : public THILWinList {
 public:
  explicit THIListBox(QWidget* parent);
  static std::unique_ptr<TWinView> (*MakeView)(THIListBox& list);

  // ---- properties
  std::string Strings;      // the initial lines, as one text
  uint8_t Sort = 0;         // nonzero: the lines are kept sorted
  uint8_t MultiSelect = 0;  // nonzero: each click toggles a line's selection
  int32_t ItemHeight = 20;  // line height for lines drawn by draw hooks (none here)

  // Makes the view, applies the window settings, puts in Strings.
  void Init() override;

  // With MultiSelect the line's selection is toggled instead.
  void SelectLine(int index) override;
};
