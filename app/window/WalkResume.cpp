#include "WalkResume.h"

#include <QPushButton>
#include <QWidget>

#include "Language.h"
#include "hiStrList.h"
#include "hiWalk.h"

TWalkResume::TWalkResume(THIWalk& walk, THIStrList& list, QWidget* form)
    : walk_(walk), list_(list), button_(new QPushButton(form)) {
  // In the free space below the SQL list, left of the note.
  button_->setGeometry(15, 327, 255, 20);
  button_->setFocusPolicy(Qt::StrongFocus);
  button_->hide();
  QObject::connect(button_, &QPushButton::clicked, button_, [this] { Continue(); });
}

// Only the click: the button's other connections (the accessibility cache
// hears of its end through destroyed) stay until it goes with the window.
TWalkResume::~TWalkResume() { QObject::disconnect(button_, &QPushButton::clicked, nullptr, nullptr); }

int32_t TWalkResume::CountEntries(const std::vector<std::string>& lines) {
  int32_t entries = 0;
  for (const std::string& line : lines) entries += !THIWalk::TrimEntry(line).empty();
  return entries;
}

std::string TWalkResume::Caption(const TPoint& point) {
  return Fill(TrQ("TWalkResume", "Продолжить перебор (с %1 из %2)"),
              {std::to_string(point.Done + 1), std::to_string(point.Entries)});
}

void TWalkResume::Offer(const TPoint& point) {
  TPoint offer = point;
  // The caller's Entries is ignored and counted afresh. With 3 of 10 done the offer stands; with 0
  // or 10 the window's list is left alone.
  offer.Entries = CountEntries(offer.Lines);
  if (offer.Done <= 0 || offer.Done >= offer.Entries) return;
  std::string text;
  for (const std::string& line : offer.Lines) text += line + "\n";
  list_.SetStrings(text);
  // Read back because later checks compare with the list's own lines.
  offer.Lines = list_.Lines();
  offer_ = std::move(offer);
  Refresh();
}

std::optional<TWalkResume::TPoint> TWalkResume::Unfinished() const {
  if (offer_) return offer_;
  const THIWalk::TState state = walk_.State();
  const THIWalk::TFigures& f = walk_.Figures();
  if (state == THIWalk::TState::Walking || state == THIWalk::TState::Stopping || state == THIWalk::TState::Stopped) {
    // A stop by the walk itself: its run of failed pages is fetched again.
    const int32_t done = f.Done - walk_.StopRun();
    if (done >= f.Entries) return std::nullopt;
    return TPoint{walkLines_, done, f.Entries};
  }
  return std::nullopt;
}

void TWalkResume::Continue() {
  const std::optional<TPoint> point = Unfinished();
  if (walk_.Running() || !point || point->Lines != list_.Lines()) return;
  if (!offer_ && walk_.Blocked() && DropLastLines) DropLastLines(walk_.StopLines());
  offer_.reset();
  if (ShownFigures) {
    const auto [rows, failed] = ShownFigures();
    walk_.CarryFigures(rows, failed);
  }
  TData k;
  MakeInteger(k, point->Done);
  walk_.doStartAt(k, 0);
  Refresh();
}

void TWalkResume::Refresh() {
  const std::optional<TPoint> point = Unfinished();
  const bool offered = !walk_.Running() && point && point->Lines == list_.Lines();
  if (offered) button_->setText(QString::fromStdString(Caption(*point)));
  button_->setVisible(offered);
}

void TWalkResume::doCaption(TData& d, uint16_t) {
  // Any walk that starts replaces the point carried over.
  if (walk_.Running()) {
    offer_.reset();
    walkLines_ = list_.Lines();
  }
  Refresh();
  SetTail(d, onCaption);
}

void TWalkResume::doRefresh(TData&, uint16_t) { Refresh(); }
