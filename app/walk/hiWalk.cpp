#include "hiWalk.h"

#include <algorithm>

#include "hiHTTP_Get.h"

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

int32_t ReadInteger(const TPointLink& link) {
  TData none;
  return ReadIntPoint(none, link);
}

std::string ReadText(const TPointLink& link) {
  TData none;
  return ReadTextPoint(none, link);
}

}  // namespace

std::string THIWalk::CommentLine(const std::string& id, const std::string& reason) {
  std::string line = "-- " + id + ": " + reason;
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return line;
}

std::string THIWalk::FailureText(int32_t failure, int32_t status) {
  switch (failure) {
    case THIHTTP_Get::FailNone: break;
    case THIHTTP_Get::FailNoConnection: return "нет соединения";
    case THIHTTP_Get::FailNoAnswer: return "нет ответа (время ожидания истекло)";
    case THIHTTP_Get::FailTooSlow: return "загрузка не уложилась в 10 минут";
    case THIHTTP_Get::FailCutOff: return "страница пришла не целиком";
    case THIHTTP_Get::FailTooLarge: return "страница больше 64 МиБ";
    case THIHTTP_Get::FailNotFetched: return "адрес не http:// и не https://";
    default: return "загрузка не удалась";
  }
  if (status >= 400) return "HTTP " + IntToText(status);
  return {};
}

std::string THIWalk::ProgressText() const {
  std::string head;
  switch (state_) {
    case TState::Idle: return {};
    case TState::Walking: head = "Перебор: "; break;
    case TState::Stopping:
    case TState::Stopped: head = "Перебор остановлен: "; break;
    case TState::Finished: head = "Перебор окончен: "; break;
  }
  return head + IntToText(figures_.Done) + " из " + IntToText(figures_.Entries) + ", строк " +
         IntToText(figures_.Rows) + ", ошибок " + IntToText(figures_.Failed);
}

void THIWalk::ShowProgress() { FireString(onProgress, ProgressText()); }

void THIWalk::SetState(TState state) {
  const bool wasRunning = Running();
  state_ = state;
  if (Running() != wasRunning) FireString(onCaption, Running() ? StopCaption : StartCaption);
}

void THIWalk::CountEntries(int32_t skip) {
  figures_.Entries = 0;
  lines_ = 0;
  firstLine_ = 0;
  TArrayRec* list = ReadArrayPoint(dataArray);
  if (list == nullptr || !list->Count || !list->Get) return;
  lines_ = list->Count();
  firstLine_ = lines_;
  for (int32_t i = 0; i < lines_; ++i) {
    TData index, item;
    MakeInteger(index, i);
    if (!list->Get(index, item) || Trim(ValueToString(item)).empty()) continue;
    if (figures_.Entries == skip) firstLine_ = i;
    ++figures_.Entries;
  }
}

void THIWalk::doWalk(TData& d, uint16_t index) {
  if (Running()) {
    doStop(d, index);
  } else {
    doStart(d, index);
  }
}

void THIWalk::doStart(TData&, uint16_t) { Begin(0); }

void THIWalk::doStartAt(TData& d, uint16_t) { Begin(std::max(0, ValueToInteger(d))); }

void THIWalk::Begin(int32_t done) {
  if (Running()) Stop();
  if (state_ == TState::Stopping) EndStopped();  // its page in flight is left out
  ++walk_;
  figures_ = TFigures{};
  CountEntries(done);
  figures_.Done = std::min(done, figures_.Entries);
  pages_.clear();
  if (figures_.Done == figures_.Entries) {
    SetState(TState::Finished);
    ShowProgress();
    FireNull(onEnd);
    return;
  }
  SetState(TState::Walking);
  ShowProgress();
  FireNull(onStart);
}

void THIWalk::doLine(TData& d, uint16_t) { FireInteger(onLine, ValueToInteger(d) + firstLine_); }

void THIWalk::varLines(TData& d, uint16_t) { MakeInteger(d, LinesToWalk()); }

void THIWalk::doStop(TData&, uint16_t) {
  if (!Running()) return;
  Stop();
  if (!inFlight_ || flightWalk_ != walk_) EndStopped();
}

void THIWalk::Stop() {
  SetState(TState::Stopping);
  FireNull(onHalt);
  ShowProgress();
}

void THIWalk::EndStopped() {
  SetState(TState::Stopped);
  ShowProgress();
  FireNull(onStopped);
}

void THIWalk::doEntry(TData& d, uint16_t) {
  if (!Running()) return;
  const std::string line(Trim(ValueToString(d)));
  if (line.empty()) return;  // a blank line: this tick has nothing to fetch
  FireNull(onHold);
  inFlight_ = true;
  flightWalk_ = walk_;
  flight_ = TPage{};
  FireString(onEntry, line);
  // The address field has just asked the getter for this page.
  flightURL_ = ReadText(dataURL);
}

void THIWalk::doRow(TData& d, uint16_t) {
  if (inFlight_ && flightWalk_ == walk_ && ReadText(dataURL) == flightURL_) {
    const std::string row = ValueToString(d);
    if (row.rfind("--", 0) == 0) {
      ++flight_.Comments;
      ++figures_.Comments;
    } else {
      ++flight_.Rows;
      ++figures_.Rows;
    }
  }
  FireEvent(onRow, d);
}

void THIWalk::doPageEnd(TData&, uint16_t) {
  if (!inFlight_ || ReadText(dataURL) != flightURL_) return;  // a page the walk did not ask for
  inFlight_ = false;
  if (flightWalk_ == walk_ && (state_ == TState::Walking || state_ == TState::Stopping)) {
    TPage page = std::move(flight_);
    page.Id = ReadText(dataId);
    page.Status = ReadInteger(dataStatus);
    page.Bytes = ReadInteger(dataTotal);
    page.Failure = FailureText(ReadInteger(dataFailure), page.Status);
    ++figures_.Done;
    figures_.Bytes += page.Bytes;
    std::string report = page.Id + ": ";
    if (page.Failure.empty()) {
      report += "строк " + IntToText(page.Rows);
    } else {
      ++figures_.Failed;
      FireString(onComment, CommentLine(page.Id, page.Failure));
      report += page.Failure;
    }
    pages_.push_back(std::move(page));
    FireString(onPage, report);
    ShowProgress();
    if (state_ == TState::Stopping) EndStopped();
  }
  FireNull(onRelease);
}

void THIWalk::doFinish(TData&, uint16_t) {
  if (!Running()) return;
  SetState(TState::Finished);
  ShowProgress();
  FireNull(onEnd);
}
