// TWindowAccess: the main window for the keyboard and for screen readers.
// Tab walks the controls in the order the layout shows them (the top row left
// to right, the fields below it, the SQL list and the button under it, then
// the web view); every field and view has a name a screen reader announces:
// an edit field the text of the label beside it (its buddy), the address
// field, the SQL list and the web view names of their own. The window is never
// made smaller than the area its controls stand in.
#pragma once

#include <vector>

#include <QSize>

class QWidget;
class TClassMainForm_1FEF530;

class TWindowAccess {
 public:
  // resume: the button that continues a walk (below the SQL list).
  TWindowAccess(TClassMainForm_1FEF530& schema, QWidget* resume);

  // The controls Tab reaches, in their order.
  const std::vector<QWidget*>& TabOrder() const { return order_; }
  // The smallest client size that shows every control.
  QSize MinimumClient() const { return minimum_; }

 private:
  std::vector<QWidget*> order_;
  QSize minimum_;
};
