// The list box's view: a TLineView over the component's line model, which
// learns of appended lines at most once a display frame and follows them
// while it stands at its bottom.
#include <algorithm>

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QObject>
#include <QScrollBar>
#include <QTimer>

#include "LineView.h"
#include "WinWidget.h"
#include "WindowViews.h"
#include "hiListBox.h"

namespace {

// A display frame at 60 Hz, in ms: lines that keep coming reach the view no
// more often than this.
constexpr qint64 kFrameMs = 16;

class TListWidget : public TWinWidget, public THIWinList::TView {
 public:
  explicit TListWidget(THIListBox& list) : TWinWidget(list, list.Parent()), list_(list) {
    // Every line is one text line high (a line feed inside a line does not
    // make its row taller), and the view lays out no row by itself.
    auto* control = new TLineView(Parent());
    control->setSelectionMode(list.MultiSelect != 0 ? QAbstractItemView::MultiSelection
                                                    : QAbstractItemView::SingleSelection);
    SetControl(control);
    WatchWidget(control->viewport());
  }

  // The control outlives the view while its parent holds it: it must neither
  // reach the component through its selection signal nor keep the model.
  ~TListWidget() override {
    QObject::disconnect(selectionChanged_);
    if (view_ != nullptr) view_->setModel(nullptr);
  }

  void Apply() override {
    TWinWidget::Apply();
    view_ = static_cast<QListView*>(Widget());
    view_->setModel(&list_.Model());
    selectionChanged_ = QObject::connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, view_,
                                         [this] { SelectionChanged(); });
  }

  void BeginBulk() override {
    if (view_ != nullptr) view_->setUpdatesEnabled(false);
  }

  void EndBulk() override {
    if (view_ == nullptr) return;
    view_->setUpdatesEnabled(true);
    view_->viewport()->update();
  }

  // One queued call shows every line appended until the loop runs it. Lines
  // that keep coming (page after page from a fast server) are shown once a
  // display frame, not once a page: every show repaints the rows in sight,
  // which costs more than making the rows did.
  void LinesAppended() override {
    if (showPosted_) return;
    showPosted_ = true;
    const qint64 sinceShow = lastShow_.isValid() ? lastShow_.elapsed() : kFrameMs;
    QTimer::singleShot(static_cast<int>(std::max<qint64>(0, kFrameMs - sinceShow)), Qt::PreciseTimer, &showContext_,
                       [this] {
                         showPosted_ = false;
                         ShowPending(true);
                       });
  }

  void ShowPending(bool follow) override {
    TLineModel& model = list_.Model();
    if (view_ == nullptr || model.Shown() >= model.Size()) return;
    // At the bottom before the insertion: a view whose lines all fit stands
    // there too, so a list that starts short follows its rows once they overflow.
    const QScrollBar* bar = view_->verticalScrollBar();
    const bool atBottom = follow && bar->value() == bar->maximum();
    list_.Quietly([&model] { model.Show(); });
    lastShow_.start();
    if (atBottom) view_->scrollToBottom();
  }

  void ClearSelection() override {
    if (view_ != nullptr) view_->selectionModel()->clear();
  }

  void SelectRow(int index, bool toggle) override {
    if (view_ == nullptr) return;
    const QModelIndex at = index >= 0 ? list_.Model().index(index) : QModelIndex();
    if (toggle) {
      view_->selectionModel()->select(at, QItemSelectionModel::Toggle);
      return;
    }
    // In a single-selection list the line becomes the only selected one.
    const auto how = view_->selectionMode() == QAbstractItemView::SingleSelection ? QItemSelectionModel::ClearAndSelect
                                                                                  : QItemSelectionModel::SelectCurrent;
    view_->selectionModel()->setCurrentIndex(at, how);
  }

  QListView* List() override { return view_; }

 private:
  void SelectionChanged() {
    if (list_.Quiet()) return;
    int index = -1;
    if (view_->selectionMode() == QAbstractItemView::SingleSelection) {
      const QModelIndexList selected = view_->selectionModel()->selectedIndexes();
      if (!selected.isEmpty()) index = selected.first().row();
    } else {
      index = view_->currentIndex().row();
    }
    list_.SelectionChanged(index);
  }

  THIListBox& list_;
  QListView* view_ = nullptr;  // the control, once applied
  QMetaObject::Connection selectionChanged_;
  bool showPosted_ = false;  // a ShowPending is queued on the event loop
  QObject showContext_;      // receiver of that queued call; dies with this
  QElapsedTimer lastShow_;   // since the view last got new lines
};

}  // namespace

std::unique_ptr<TWinView> MakeListBoxView(THIListBox& list) { return std::make_unique<TListWidget>(list); }
