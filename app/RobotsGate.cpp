/*
 * Puts the robots.txt check in front of a walk's start in the window. Both entries, doWalk and
 * StartAt, go straight to the walk when the mode is Off; otherwise Check fetches the file
 * asynchronously and Judged starts the walk, or under Obey refuses it when a page is disallowed.
 * The position to start from travels through the callback.
 */
#include "RobotsGate.h"

#include "Language.h"
#include "Messages.h"
#include "hiMainForm_1FEF530.h"

TRobotsGate::TRobotsGate(TClassMainForm_1FEF530& schema, TNetCommand::TRobots mode,
                         std::shared_ptr<const TNetOptions> net)
    : schema_(schema), mode_(mode), net_(std::move(net)) {}

void TRobotsGate::doWalk(TData& d, uint16_t index) {
  // A walk under way gets the event at once, without a new check.
  if (schema_.Walk->Running() || mode_ == TNetCommand::TRobots::Off) {
    schema_.Walk->doWalk(d, index);
    return;
  }
  Check(0);
}

void TRobotsGate::StartAt(int32_t done) {
  if (mode_ == TNetCommand::TRobots::Off) {
    TData k;
    MakeInteger(k, done);
    schema_.Walk->doStartAt(k, 0);
    return;
  }
  Check(done);
}

void TRobotsGate::Check(int32_t done) {
  if (checking_) return;  // a second click while robots.txt is on its way
  checking_ = true;
  FireString(Link<&THILabel::doText>(schema_.ProgressLabel.get()), Tr("Window", "Читаю robots.txt…"));
  // The previous check is replaced here and not in Judged, which runs inside that check's own end
  // event.
  check_ = std::make_unique<TRobotsCheck>(net_, false);
  check_->Fetch(schema_.BaseUrl(), [this, done](const TRobotsCheck::TFetched& fetched) { Judged(fetched, done); });
}

void TRobotsGate::Judged(const TRobotsCheck::TFetched& fetched, int32_t done) {
  // Cleared before anything can return, so a refused walk can be tried again.
  checking_ = false;
  std::vector<std::string> entries;
  // The list and the interval are read when the answer arrives, so edits made meanwhile count.
  for (const std::string& line : schema_.BaseList->Lines()) {
    const std::string_view entry = THIWalk::TrimEntry(line);
    if (!entry.empty()) entries.emplace_back(entry);
  }
  const TRobotsCheck::TVerdict verdict = TRobotsCheck::Judge(fetched, net_->Agent(), schema_.BaseUrl(), entries);
  const bool obey = mode_ == TNetCommand::TRobots::Obey;
  TData interval;
  schema_.IntervalEdit->varText(interval, 0);
  const int32_t intervalMs = ValueToInteger(interval);
  std::string note;
  if (const std::string text = verdict.DisallowedText(net_->Agent()); !text.empty()) {
    Messages::Warning(text);
    if (obey) {
      const std::string refused = text + Tr("Window", ". Перебор не начат (--robots obey).");
      FireString(Link<&THILabel::doText>(schema_.ProgressLabel.get()), refused);
      if (THIMessage::ShowBoxHook != nullptr)  // a window to say it in
        THIMessage::ShowBoxHook(schema_.MainForm->Control(), refused, "robots.txt", THIMessage::MB_ICONEXCLAMATION);
      return;
    }
    note = text;
  }
  if (const std::string text = verdict.DelayText(intervalMs, obey); !text.empty()) {
    if (obey) {
      FireString(Link<&THIEdit::doText>(schema_.IntervalEdit.get()),
                 std::to_string(verdict.ObeyedIntervalMs(intervalMs)));
    } else {
      Messages::Warning(text);
    }
    note += (note.empty() ? "" : "; ") + text;
  }
  // Set before the start, and also when empty, which clears the note of an earlier walk.
  schema_.Walk->Note = note;
  TData k;
  MakeInteger(k, done);
  schema_.Walk->doStartAt(k, 0);
}
