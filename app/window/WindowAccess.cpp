#include "WindowAccess.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QWidget>

#include "Language.h"
#include "hiMainForm_1FEF530.h"

namespace {

// Room kept right of and below the outermost controls.
constexpr int kMargin = 8;

}  // namespace

TWindowAccess::TWindowAccess(TClassMainForm_1FEF530& schema, QWidget* resume) {
  TClassMainForm_1FEF530& s = schema;
  // A screen reader names an edit field by the label whose buddy it is.
  s.IdLabel->Label()->setBuddy(s.IdEdit->Edit());
  s.ZeroLabel->Label()->setBuddy(s.ZeroEdit->Edit());
  s.IntervalLabel->Label()->setBuddy(s.IntervalEdit->Edit());
  // The address field, the list and the view have no label of their own.
  s.UrlEdit->Edit()->setAccessibleName(TrQ("TWindowAccess", "Адрес страницы NPC"));
  s.DropList->ListWidget()->setAccessibleName(TrQ("TWindowAccess", "Список SQL"));
  s.InfoView->Control()->setAccessibleName(TrQ("TWindowAccess", "Сведения о NPC"));
  s.TitleLabel->Label()->setAccessibleName(TrQ("TWindowAccess", "Заголовок страницы"));

  // The order of the layout, not of creation: the walk's buttons come before
  // the zero-drop and id fields of the second row, INFO before the interval of
  // the third, and the web view, made once the window is drawn, joins last.
  order_ = {s.UrlEdit->Control(),        s.StartButton->Control(),
            s.OpenBaseButton->Control(), s.LoadDropButton->Control(),
            s.ZeroEdit->Control(),       s.IdEdit->Control(),
            s.InfoButton->Control(),     s.IntervalEdit->Control(),
            s.DropList->Control(),       resume,
            s.InfoView->Control()};
  // Qt orders only controls that take the focus. The web view's frame takes it
  // too and hands it to the view once the view is made: Tab stops on the frame
  // before, on the view after, at the same place.
  s.InfoView->Control()->setFocusPolicy(Qt::StrongFocus);
  for (size_t i = 1; i < order_.size(); ++i) QWidget::setTabOrder(order_[i - 1], order_[i]);

  QRect used;
  for (QObject* child : s.MainForm->Control()->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w != nullptr && !w->isWindow() && w != s.TitleLabel->Control() && w != s.ProgressLabel->Control())
      used |= w->geometry();
  }
  minimum_ = QSize(used.right() + 1 + kMargin, used.bottom() + 1 + kMargin);
  s.MainForm->MinClientWidth = minimum_.width();
  s.MainForm->MinClientHeight = minimum_.height();
  s.MainForm->Control()->setMinimumSize(minimum_);
}
