/*
 * Walks a list of entries one page at a time and keeps count of what came of each. doEntry holds
 * the tick and calls Fetch; doContent, doRow and doHead gather what arrives for the page, and
 * doPageEnd either begins a wait for a retry or passes the rows on, ends the page and releases the
 * tick. The walk number and the address of the page in flight tell its data from that of an
 * earlier walk or of a page asked for elsewhere. State is set before an event is fired, because a
 * receiver may call back into the walk at once.
 */
#include "hiWalk.h"

#include <algorithm>
#include <cstdio>

#include <QtGlobal>

#include "Language.h"
#include "Stream.h"
#include "hiHTTP_Get.h"

namespace {

// Reads through a record of its own, so the event value a caller is handling stays untouched.
int32_t ReadInteger(const TPointLink& link) {
  TData none;
  return ReadIntPoint(none, link);
}

std::string ReadText(const TPointLink& link) {
  TData none;
  return ReadTextPoint(none, link);
}

}  // namespace

std::string_view THIWalk::TrimEntry(std::string_view line) { return TrimBlanksAndTabs(line); }

std::vector<std::string> THIWalk::WalkedEntries(const std::vector<std::string>& lines) {
  std::vector<std::string> entries;
  // The views point into lines, which outlives the set. The first occurrence of an entry keeps its
  // place and later ones are dropped.
  std::unordered_set<std::string_view> seen;
  for (const std::string& line : lines) {
    const std::string_view entry = TrimEntry(line);
    if (!entry.empty() && seen.insert(entry).second) entries.emplace_back(entry);
  }
  return entries;
}

// A line break inside the id or the reason would end the SQL comment and leave the rest as a
// statement, so control characters become spaces. The cast to unsigned char matters: as negative
// chars, the bytes of the Cyrillic texts would count as below 0x20 and be blanked.
std::string THIWalk::CommentLine(const std::string& id, const std::string& reason) {
  std::string line = "-- " + id + ": " + reason;
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return line;
}

// An empty text means that the page did not fail, and callers test for just that. The getter's
// failure code comes first; the HTTP status decides when the code is FailNone. A code without a
// case of its own still gets a text, so it cannot pass for success.
std::string THIWalk::FailureText(int32_t failure, int32_t status) {
  switch (failure) {
    case THIHTTP_Get::FailNone: break;
    case THIHTTP_Get::FailNoConnection: return "нет соединения";
    case THIHTTP_Get::FailNoAnswer: return "нет ответа (время ожидания истекло)";
    case THIHTTP_Get::FailTooSlow: return "загрузка не уложилась в 10 минут";
    case THIHTTP_Get::FailCutOff: return "страница пришла не целиком";
    case THIHTTP_Get::FailTooLarge: return "страница больше 64 МиБ";
    case THIHTTP_Get::FailNotFetched: return "адрес не http:// и не https://";
    case THIHTTP_Get::FailBadAddress: return "адрес с пробелом, кавычкой или управляющим знаком";
    case THIHTTP_Get::FailBadLength: return "два разных Content-Length (страница ненадёжна)";
    case THIHTTP_Get::FailProxyRefused: return "прокси отказал (HTTP " + IntToText(status) + ")";
    case THIHTTP_Get::FailProxyUnreachable: return "прокси недоступен";
    case THIHTTP_Get::FailTooManyRedirects: return "слишком много перенаправлений";
    case THIHTTP_Get::FailNotHttp: return "ответ не HTTP";
    case THIHTTP_Get::FailNotStored: return "нет в хранилище";
    case THIHTTP_Get::FailStoreDamaged: return "страница в хранилище повреждена";
    default: return "загрузка не удалась";
  }
  if (status >= 400) return "HTTP " + IntToText(status);
  return {};
}

namespace {
// The reasons as a user reads them in the window and on standard error; in
// the script's lines they stay as FailureText gives them.
[[maybe_unused]] const char* const kShownReasons[] = {
    QT_TRANSLATE_NOOP("THIWalk", "нет соединения"),
    QT_TRANSLATE_NOOP("THIWalk", "нет ответа (время ожидания истекло)"),
    QT_TRANSLATE_NOOP("THIWalk", "загрузка не уложилась в 10 минут"),
    QT_TRANSLATE_NOOP("THIWalk", "страница пришла не целиком"),
    QT_TRANSLATE_NOOP("THIWalk", "страница больше 64 МиБ"),
    QT_TRANSLATE_NOOP("THIWalk", "адрес не http:// и не https://"),
    QT_TRANSLATE_NOOP("THIWalk", "адрес с пробелом, кавычкой или управляющим знаком"),
    QT_TRANSLATE_NOOP("THIWalk", "два разных Content-Length (страница ненадёжна)"),
    QT_TRANSLATE_NOOP("THIWalk", "прокси недоступен"),
    QT_TRANSLATE_NOOP("THIWalk", "слишком много перенаправлений"),
    QT_TRANSLATE_NOOP("THIWalk", "ответ не HTTP"),
    QT_TRANSLATE_NOOP("THIWalk", "нет в хранилище"),
    QT_TRANSLATE_NOOP("THIWalk", "страница в хранилище повреждена"),
    QT_TRANSLATE_NOOP("THIWalk", "загрузка не удалась"),
    QT_TRANSLATE_NOOP("THIWalk", "не страница NPC (ни данных о добыче, ни Quick Facts)"),
    QT_TRANSLATE_NOOP("THIWalk", "запись длиннее 2000 знаков"),
};
}  // namespace

// Recognises the lines CommentLine builds from an id and a failure reason. A comment with some
// other text behind the colon, such as a page title, is not one of them.
bool THIWalk::IsFailureLine(std::string_view line) {
  if (line.rfind("-- ", 0) != 0) return false;
  const size_t colon = line.find(": ", 3);
  if (colon == std::string_view::npos) return false;
  const std::string_view reason = line.substr(colon + 2);
  // "HTTP 404" passes; "HTTP " alone or with anything but digits behind it does not.
  if (reason.rfind("HTTP ", 0) == 0)
    return reason.size() > 5 && reason.find_first_not_of("0123456789", 5) == std::string_view::npos;
  // Every reason a getter's failure code gives: codes come and go, the texts are the walk's.
  static const std::vector<std::string> reasons = [] {
    // These two reasons come from no failure code, so the loop below would not produce them. Codes
    // without a case add the general text again, which does no harm in a search.
    std::vector<std::string> texts{NotNpcText, LongEntryText};
    for (int32_t code = 1; code < 64; ++code) texts.push_back(FailureText(code, 0));
    return texts;
  }();
  return std::find(reasons.begin(), reasons.end(), reason) != reasons.end();
}

// This text also stands in kShownReasons, where it is marked for translation; the two must stay
// identical for ShownReason to find it.
const char* const THIWalk::NotNpcText = "не страница NPC (ни данных о добыче, ни Quick Facts)";
const char* const THIWalk::LongEntryText = "запись длиннее 2000 знаков";

// Tells whether another try may help. A transport failure decides by itself; with FailNone the
// status does, so 503 is worth a retry and 404 or 501 is not.
bool THIWalk::PassingFailure(int32_t failure, int32_t status) {
  switch (failure) {
    case THIHTTP_Get::FailNoConnection:
    case THIHTTP_Get::FailProxyUnreachable:
    case THIHTTP_Get::FailNoAnswer:
    case THIHTTP_Get::FailCutOff: return true;
    case THIHTTP_Get::FailNone: break;
    default: return false;
  }
  switch (status) {
    case 408:
    case 429:
    case 500:
    case 502:
    case 503:
    case 504: return true;
    default: return false;
  }
}

// Unlike PassingFailure, this takes in the whole 5xx range and leaves out 429, which CountBlocked
// treats as a refusal.
bool THIWalk::Unanswered(int32_t failure, int32_t status) {
  if (failure == THIHTTP_Get::FailNoConnection || failure == THIHTTP_Get::FailNoAnswer) return true;
  return failure == THIHTTP_Get::FailNone && status >= 500 && status <= 599;
}

int32_t THIWalk::RetryWaitMs(int32_t retry, int32_t status, int32_t retryAfterS) const {
  // A negative retryAfterS means that the server named no time. A named time is capped: with
  // RetryAfterMostS at 60, an answer of 120 waits 60000 ms.
  if ((status == 429 || status == 503) && retryAfterS >= 0)
    return std::min(retryAfterS, std::max(0, RetryAfterMostS)) * 1000;
  int64_t wait = std::max(0, RetryFirstMs);
  // The wait doubles with each retry up to the cap: with 2000 and 30000, retries 1 to 5 wait 2000,
  // 4000, 8000, 16000 and 30000 ms. Stopping at the cap keeps a large retry number from
  // overflowing the 64-bit value.
  for (int32_t i = 1; i < retry && wait < RetryMostMs; ++i) wait *= 2;
  return static_cast<int32_t>(std::min<int64_t>(wait, std::max(0, RetryMostMs)));
}

std::string THIWalk::ProgressText() const {
  const char* head = nullptr;
  switch (state_) {
    case TState::Idle: return {};
    case TState::Walking: head = QT_TRANSLATE_NOOP("THIWalk", "Перебор: %1 из %2, строк %3, ошибок %4"); break;
    case TState::Stopping:
    case TState::Stopped:
      // When the two counters are equal, each page of the blocked row went unanswered, so the site
      // is called silent; one real refusal among them changes the text to closed access.
      head = !blocked_ ? QT_TRANSLATE_NOOP("THIWalk", "Перебор остановлен: %1 из %2, строк %3, ошибок %4")
             : unansweredRow_ == blockedRow_
                 ? QT_TRANSLATE_NOOP("THIWalk", "Сайт не отвечает: %1 из %2, строк %3, ошибок %4")
                 : QT_TRANSLATE_NOOP("THIWalk", "Сайт закрыл доступ: %1 из %2, строк %3, ошибок %4");
      break;
    case TState::Finished: head = QT_TRANSLATE_NOOP("THIWalk", "Перебор окончен: %1 из %2, строк %3, ошибок %4"); break;
  }
  std::string text = Fill(TrQ("THIWalk", head), {IntToText(figures_.Done), IntToText(figures_.Entries),
                                                 IntToText(figures_.Rows), IntToText(figures_.Failed)});
  if (figures_.Repeats > 0) text += Fill(TrQ("THIWalk", ", повторов пропущено %1"), {IntToText(figures_.Repeats)});
  // The wait, the pace and the note describe work still going on, so they appear only while
  // walking. The skipped repeats stay in the text after the end as well.
  if (waiting_ && state_ == TState::Walking) text += ", " + waitText_;
  if (state_ == TState::Walking && !Pace().empty()) text += ", " + Pace();
  if (state_ == TState::Walking && !Note.empty()) text += "; " + Note;
  return text;
}

std::string THIWalk::Pace() const {
  // One mark gives no time span, and with no entries left there is nothing to estimate.
  if (paceMarks_.size() < 2 || figures_.Done >= figures_.Entries) return {};
  const double seconds = std::chrono::duration<double>(paceMarks_.back() - paceMarks_.front()).count();
  if (seconds <= 0) return {};
  // A number of marks encloses one interval fewer: 11 marks across 60 seconds are 10 pages a
  // minute, and 30 pages left then take 180 seconds. Pauses and retries between pages are part of
  // the span.
  const double perMinute = 60.0 * static_cast<double>(paceMarks_.size() - 1) / seconds;
  return PaceText(perMinute, 60.0 * (figures_.Entries - figures_.Done) / perMinute);
}

std::string THIWalk::PaceText(double pagesPerMinute, double secondsLeft) {
  char pace[32];
  // From here on one decimal would round to 10.0, so whole numbers take over; 9.94 still shows as
  // 9,9.
  if (pagesPerMinute >= 9.95) {
    std::snprintf(pace, sizeof pace, "%.0f", pagesPerMinute);
  } else {
    std::snprintf(pace, sizeof pace, "%.1f", pagesPerMinute);
    for (char* c = pace; *c != '\0'; ++c)
      if (*c == '.') *c = ',';
  }
  // The bound keeps a huge estimate within what the conversion to an integer can hold; adding 0.5
  // rounds to the nearest second.
  const int64_t seconds = static_cast<int64_t>(std::min(secondsLeft, 1e9) + 0.5);
  std::string left;
  if (seconds < 60) {
    left = Fill(TrQ("THIWalk", "%1 с"), {std::to_string(seconds)});
  } else {
    // Rounding to minutes comes before the split into hours, so 3590 seconds become 60 minutes and
    // show as 1 hour 0 minutes, not as 60 minutes.
    const int64_t minutes = (seconds + 30) / 60;
    left = minutes >= 60
               ? Fill(TrQ("THIWalk", "%1 ч %2 мин"), {std::to_string(minutes / 60), std::to_string(minutes % 60)})
               : Fill(TrQ("THIWalk", "%1 мин"), {std::to_string(minutes)});
  }
  return Fill(TrQ("THIWalk", "%1 стр/мин, осталось ≈ %2"), {std::string(pace), left});
}

std::string THIWalk::RequestLogLine(const std::string& url, int32_t status, int32_t total, int32_t wire, int32_t ms,
                                    const std::string& route) {
  char time[32];
  // The hundredths are cut, not rounded: 1234 ms shows as 1.23.
  std::snprintf(time, sizeof time, "%d.%02d", ms / 1000, (ms % 1000) / 10);
  std::string line = "GET " + url + ": " + (status > 0 ? "HTTP " + IntToText(status) : Tr("THIWalk", "без ответа")) +
                     ", " + Fill(TrQ("THIWalk", "%1 байт"), {IntToText(total)});
  // A compressed body travels smaller than it is; otherwise the head makes the difference.
  if (wire > 0 && wire < total) line += Fill(TrQ("THIWalk", " (по сети %1)"), {IntToText(wire)});
  line += ", " + Fill(TrQ("THIWalk", "%1 с"), {time});
  if (!route.empty()) line += Fill(TrQ("THIWalk", ", прокси %1"), {route});
  // The address and the route come from outside; without this a line break in them would split one
  // log entry in two.
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return line;
}

void THIWalk::Log(const std::string& decision) {
  // Nothing is read or formatted when nobody listens. The points that may be unlinked fall back to
  // zero or an empty text, and RequestLogLine then leaves out the wire size and the route.
  if (!onLog.Assigned()) return;
  const int32_t wire = dataWireBytes.Assigned() ? ReadInteger(dataWireBytes) : 0;
  const int32_t ms = dataElapsedMs.Assigned() ? ReadInteger(dataElapsedMs) : 0;
  const std::string route = dataRoute.Assigned() ? ReadText(dataRoute) : std::string();
  FireString(onLog,
             RequestLogLine(ReadText(dataURL), ReadInteger(dataStatus), ReadInteger(dataTotal), wire, ms, route) +
                 " — " + decision);
}

std::string THIWalk::ShownReason(const std::string& reason) {
  // This reason carries a status number, so it cannot be looked up as a fixed text. The number is
  // cut out between the prefix and the closing bracket, 407 for example, and put into the
  // translated pattern.
  static const std::string proxy = "прокси отказал (HTTP ";
  if (reason.rfind(proxy, 0) == 0 && reason.size() > proxy.size() + 1)
    return Fill(TrQ("THIWalk", "прокси отказал (HTTP %1)"),
                {reason.substr(proxy.size(), reason.size() - proxy.size() - 1)});
  if (reason.rfind("HTTP ", 0) == 0) return reason;
  return Tr("THIWalk", reason.c_str());
}

void THIWalk::ShowProgress() { FireString(onProgress, ProgressText()); }

void THIWalk::SetState(TState state) {
  // Running() is asked before and after the change, so the caption is sent when the answer flips
  // and not on each change of state.
  const bool wasRunning = Running();
  state_ = state;
  if (Running() != wasRunning) FireString(onCaption, Running() ? StopCaption : StartCaption);
}

// Counts the distinct entries and finds where to begin when skip of them are done. For the lines
// a, b, a, c and a skip of 2, Entries becomes 3, Repeats 1, firstLine_ 3, and seen_ holds a and b.
// Without a readable list all of it stays zero and Begin finishes at once.
void THIWalk::CountEntries(int32_t skip) {
  figures_.Entries = 0;
  lines_ = 0;
  firstLine_ = 0;
  seen_.clear();
  TArrayRec* list = ReadArrayPoint(dataArray);
  if (list == nullptr || !list->Count || !list->Get) return;
  lines_ = list->Count();
  // Until the first entry to fetch is found, all lines count as lying before it; if skip covers
  // the whole list, no line is left to walk.
  firstLine_ = lines_;
  // Each entry counts once. The entries before the first one to fetch are the
  // walk's already: so are their repeats, and later repeats of them are passed over.
  std::unordered_set<std::string> entries;
  for (int32_t i = 0; i < lines_; ++i) {
    TData index, item;
    MakeInteger(index, i);
    if (!list->Get(index, item)) continue;
    const std::string line = ValueToString(item);  // the entry below is a view into it
    const std::string_view entry = TrimEntry(line);
    if (entry.empty()) continue;
    if (!entries.emplace(entry).second) {
      // Repeats behind the starting line are not counted here, since doEntry counts them when the
      // walk gets there.
      if (i < firstLine_) ++figures_.Repeats;
      continue;
    }
    if (figures_.Entries == skip) {
      firstLine_ = i;
      seen_ = entries;
      // The entry was added to the set just above. Left in, it would look like a repeat to doEntry
      // and never be fetched.
      seen_.erase(std::string(entry));
    }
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

// A negative start counts as zero.
void THIWalk::doStartAt(TData& d, uint16_t) { Begin(std::max(0, ValueToInteger(d))); }

// Starts a walk with the first done entries taken as finished. A walk still going is ended first,
// so its receivers hear of its end before the new one resets the figures.
void THIWalk::Begin(int32_t done) {
  if (Running()) Stop();
  if (state_ == TState::Stopping) EndStopped();  // its page in flight is left out
  // The new number disowns a page still in flight: when it arrives, doPageEnd finds flightWalk_
  // different and just releases the tick.
  ++walk_;
  figures_ = TFigures{};
  blockedRow_ = 0;
  unansweredRow_ = 0;
  rowLines_.clear();
  blocked_ = false;
  CountEntries(done);
  figures_.Done = std::min(done, figures_.Entries);
  // Carried figures serve a walk that resumes behind its first entry. They are used once, so
  // CarryFigures has to be called before each such start.
  if (carry_ && figures_.Done > 0) {
    figures_.Rows = carryRows_;
    figures_.Failed = carryFailed_;
  }
  carry_ = false;
  pages_.clear();
  paceMarks_.clear();
  // An empty list, or one already done, goes straight to the end: onEnd is fired without onStart.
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

void THIWalk::CarryFigures(int32_t rows, int32_t failed) {
  carry_ = true;
  carryRows_ = rows;
  carryFailed_ = failed;
}

void THIWalk::doLine(TData& d, uint16_t) { FireInteger(onLine, ValueToInteger(d) + firstLine_); }

void THIWalk::varLines(TData& d, uint16_t) { MakeInteger(d, LinesToWalk()); }

void THIWalk::doStop(TData&, uint16_t) {
  if (!Running()) return;
  Stop();
  // A page of this walk that is still in flight is waited for, and EndPage then ends the stop.
  // With none, as during a wait for a retry, the walk ends here.
  if (!inFlight_ || flightWalk_ != walk_) EndStopped();
}

void THIWalk::Stop() {
  SetState(TState::Stopping);
  FireNull(onHalt);
  ShowProgress();
  CancelWait();
}

// A stop during a wait for a retry: the page is left out (a later walk fetches
// it), and the held tick goes.
void THIWalk::CancelWait() {
  if (!waiting_) return;
  waiting_ = false;
  inFlight_ = false;
  FireNull(onWaitCancel);
  FireNull(onRelease);
}

void THIWalk::EndStopped() {
  SetState(TState::Stopped);
  ShowProgress();
  FireNull(onStopped);
}

void THIWalk::doEntry(TData& d, uint16_t) {
  // A tick that comes in after a stop is dropped.
  if (!Running()) return;
  const std::string line(TrimEntry(ValueToString(d)));
  if (line.empty()) return;  // a blank line: this tick has nothing to fetch
  // An entry the walk has had: its rows are in the list already.
  if (!seen_.insert(line).second) {
    ++figures_.Repeats;
    ShowProgress();
    return;
  }
  // Such an entry counts as a failed page without a request. The tick has not been held yet, so
  // nothing needs releasing.
  if (line.size() > MaxEntry) {
    FailEntry(line, LongEntryText);
    return;
  }
  // The hold must come before the request: a getter may deliver while it is being asked, and
  // doPageEnd would then release a tick not yet held.
  FireNull(onHold);
  flightWalk_ = walk_;
  flight_ = TPage{};
  flight_.Entry = line;
  Fetch();
}

// Sends the request of the page in flight (again, after a wait).
void THIWalk::Fetch() {
  // All of this is set before onEntry is fired, because the page may come in during that call.
  // Rows of an earlier attempt are thrown away, so a retry does not put them out twice.
  inFlight_ = true;
  waiting_ = false;
  flightRows_.clear();
  flightNpc_ = false;
  ++flight_.Attempts;
  flightURL_.clear();
  // While this is set, IsFlight takes the first address it meets as that of the page in flight.
  asking_ = true;
  FireString(onEntry, flight_.Entry);
  asking_ = false;
  // The address field has just asked the getter for this page, unless a
  // getter that delivers while it is asked has named it already.
  if (flightURL_.empty()) flightURL_ = ReadText(dataURL);
}

// May set flightURL_ as well as compare, so callers check inFlight_ first.
bool THIWalk::IsFlight(const std::string& url) {
  if (asking_ && flightURL_.empty()) flightURL_ = url;
  return url == flightURL_;
}

// An entry that cannot be an address: a failed page, nothing is sent.
std::string THIWalk::FailedList() const {
  // Lists the entries as they were walked, not the page ids, one to a line and in page order.
  std::string list;
  for (const TPage& page : pages_)
    if (!page.Failure.empty()) list += page.Entry + "\n";
  return list;
}

void THIWalk::FailEntry(const std::string& line, const std::string& reason) {
  TPage page;
  page.Entry = line;
  // Needs a line that is not empty, which doEntry has made sure of. The id is the first 40 bytes
  // behind a leading slash, to keep the report and the comment short.
  page.Id = line.substr(line[0] == '/' ? 1 : 0, 40) + "...";
  page.Failure = reason;
  EndPage(std::move(page));
}

void THIWalk::doRetry(TData&, uint16_t) {
  // A timer that fires after its wait was cancelled must not send a request.
  if (!waiting_ || !Running()) return;
  Fetch();
}

void THIWalk::doRow(TData& d, uint16_t) {
  // Rows are kept until doPageEnd knows how the page ended, since a retry discards them. Rows of a
  // page from outside the walk go on at once.
  if (inFlight_ && flightWalk_ == walk_ && IsFlight(ReadText(dataURL))) {
    flightRows_.push_back({ValueToString(d), true});
    return;
  }
  FireEvent(onRow, d);
}

void THIWalk::doHead(TData& d, uint16_t) {
  if (inFlight_ && flightWalk_ == walk_ && IsFlight(ReadText(dataURL))) {
    // The false marks a line that is no row. It keeps its place among the rows, but a title line
    // beginning with "--" is not counted as a commented row.
    flightRows_.push_back({ValueToString(d), false});
    return;
  }
  FireEvent(onRow, d);
}

void THIWalk::varNpcPage(TData& d, uint16_t) {
  // Zero needs both: the body last checked belongs to the current address, and it had no NPC data.
  // A page whose body was not looked at reads as 1.
  MakeInteger(d, contentURL_ == ReadText(dataURL) && !contentNpc_ ? 0 : 1);
}

void THIWalk::doContent(TData& d, uint16_t) {
  contentURL_ = ReadText(dataURL);
  // A value that carries no stream cannot be checked and counts as an NPC page.
  contentNpc_ = true;
  if (d.Tag != data_stream || StreamOf(d) == nullptr) return;
  TStream* stream = StreamOf(d);
  std::string copy;
  const std::string* body = nullptr;
  if (const auto* memory = dynamic_cast<const TMemoryStream*>(stream)) {
    body = &memory->Bytes();
  } else {
    // The position is put back after reading, so whoever reads the stream next finds it where it
    // was. A memory stream needs neither this nor the copy.
    const uint64_t position = stream->Position();
    copy.assign(static_cast<size_t>(stream->Size()), '\0');
    stream->SetPosition(0);
    if (!copy.empty()) stream->Read(copy.data(), copy.size());
    stream->SetPosition(position);
    body = &copy;
  }
  // Either marker is enough, so an NPC page without loot still counts when it has its Quick Facts.
  contentNpc_ = body->find("\"id\":\"loot\"") != std::string::npos || body->find("Quick Facts") != std::string::npos;
  if (inFlight_ && IsFlight(contentURL_)) flightNpc_ = contentNpc_;
}

void THIWalk::doPageEnd(TData&, uint16_t) {
  const int32_t status = ReadInteger(dataStatus);
  const int32_t failure = ReadInteger(dataFailure);
  // Each attempt adds its traffic, including those that will be retried and pages from outside the
  // walk.
  if (dataWireBytes.Assigned() && (state_ == TState::Walking || state_ == TState::Stopping))
    figures_.WireBytes += ReadInteger(dataWireBytes);
  if (!inFlight_ || !IsFlight(ReadText(dataURL))) {  // a page the walk did not ask for
    const std::string failed = FailureText(failure, status);
    Log(Tr("THIWalk", "вне перебора") + (failed.empty() ? std::string() : ": " + ShownReason(failed)));
    return;
  }
  inFlight_ = false;
  // The page belongs to a walk that has ended or been replaced. Its rows are not passed on, but
  // the tick it held still has to go.
  if (flightWalk_ != walk_ || (state_ != TState::Walking && state_ != TState::Stopping)) {
    Log(Tr("THIWalk", "перебор уже остановлен"));
    FireNull(onRelease);
    return;
  }
  const int32_t retry = flight_.Attempts;  // the retry that would come next
  // Attempts is 1 after the first request, so with Retries at 3 a page is asked for at most four
  // times. A walk being stopped does not retry; its page ends with what it has.
  if (state_ == TState::Walking && retry <= Retries && PassingFailure(failure, status)) {
    TData none;
    // An unlinked or empty point gives -1, which makes RetryWaitMs use its own doubling wait.
    const int32_t retryAfter = dataRetryAfter.Assigned() ? ReadIntPoint(none, dataRetryAfter, -1) : -1;
    const int32_t waitMs = RetryWaitMs(retry, status, retryAfter);
    waiting_ = true;
    // The seconds shown are rounded up, so 1500 ms reads as 2 and a short wait does not read as 0.
    waitText_ = Fill(TrQ("THIWalk", "повтор %1 из %2 через %3 с"),
                     {IntToText(retry), IntToText(Retries), IntToText((waitMs + 999) / 1000)});
    Log(ShownReason(FailureText(failure, status)) + ", " + waitText_);
    FireString(onRetry, ReadText(dataId) + ": " + ShownReason(FailureText(failure, status)) + ", " + waitText_);
    ShowProgress();
    FireInteger(onWait, waitMs);
    return;  // the tick stays held
  }
  TPage page = std::move(flight_);
  page.Id = ReadText(dataId);
  page.Status = status;
  page.Bytes = ReadInteger(dataTotal);
  page.Failure = FailureText(failure, status);
  // A challenge page can arrive with status 200; without this check it would count as an NPC
  // without loot.
  if (page.Failure.empty() && status < 400 && !flightNpc_) page.Failure = NotNpcText;
  std::vector<std::string> lines;
  for (THeld& held : flightRows_) {
    // A row that begins with "--" was turned into a comment on its way here, so it is counted
    // apart from the rows that bring data.
    if (held.Row && held.Line.rfind("--", 0) == 0) {
      ++page.Comments;
      ++figures_.Comments;
    } else if (held.Row) {
      ++page.Rows;
      ++figures_.Rows;
    }
    // The copy for EndPage is taken first, because the next line moves the text away.
    lines.push_back(held.Line);
    FireString(onRow, std::move(held.Line));
  }
  flightRows_.clear();
  Log(page.Failure.empty()
          ? Fill(TrQ("THIWalk", "строк %1"), {IntToText(page.Rows)}) +
                (page.Comments > 0 ? Fill(TrQ("THIWalk", ", строк-комментариев %1"), {IntToText(page.Comments)}) : "")
          : ShownReason(page.Failure));
  // The page is ended before the tick is released, so a walk that halts over blocked pages does so
  // before the next entry can come.
  EndPage(std::move(page), Unanswered(failure, status), std::move(lines));
  FireNull(onRelease);
}

// Counts an ended page, names it when it failed, and stops a walk that meets
// too many blocked pages in a row.
void THIWalk::EndPage(TPage page, bool unanswered, std::vector<std::string> lines) {
  ++figures_.Done;
  // The window counts intervals, so one mark more is kept than PaceWindow says: 10 pages need 11
  // marks.
  paceMarks_.push_back(Now());
  while (paceMarks_.size() > static_cast<size_t>(std::max(1, PaceWindow)) + 1) paceMarks_.pop_front();
  figures_.Bytes += page.Bytes;
  std::string report = page.Id + ": ";
  if (page.Failure.empty()) {
    report += Fill(TrQ("THIWalk", "строк %1"), {IntToText(page.Rows)});
  } else {
    ++figures_.Failed;
    // The failure goes into the script as a comment and also joins lines, so CountBlocked keeps it
    // with the rest of the page.
    lines.push_back(CommentLine(page.Id, page.Failure));
    FireString(onComment, lines.back());
    report += ShownReason(page.Failure);
  }
  // Comes before the page is moved into pages_, as it still reads its status and failure.
  CountBlocked(page, unanswered, lines);
  pages_.push_back(std::move(page));
  FireString(onPage, report);
  ShowProgress();
  // A BlockedInARow of zero or less turns this stop off. A walk already stopping takes its usual
  // end below.
  if (state_ == TState::Walking && BlockedInARow > 0 && blockedRow_ >= BlockedInARow) {
    // Set before the progress is shown, so the text names the block and not a plain stop.
    blocked_ = true;
    FireNull(onHalt);
    SetState(TState::Stopped);
    ShowProgress();
    FireString(onBlocked, unansweredRow_ == blockedRow_
                              ? Fill(TrQ("THIWalk",
                                         "Перебор остановлен: сайт не отвечает: %1 страниц подряд не пришли (нет "
                                         "соединения, нет ответа или ошибка сервера 5xx). Продолжите перебор позже."),
                                     {IntToText(blockedRow_)})
                              : Fill(TrQ("THIWalk",
                                         "Перебор остановлен: %1 страниц подряд не пришли (HTTP 403, 429, не страница "
                                         "NPC или нет ответа); похоже, сайт закрыл доступ. Продолжите перебор позже."),
                                     {IntToText(blockedRow_)}));
    FireNull(onStopped);
    return;
  }
  // This was the page doStop waited for.
  if (state_ == TState::Stopping) EndStopped();
}

void THIWalk::CountBlocked(const TPage& page, bool unanswered, std::vector<std::string>& lines) {
  const bool blocked = page.Status == 403 || page.Status == 429 || page.Failure == NotNpcText;
  // A page that came through ends the row, and so does a failure of another kind, such as a 404:
  // the site did answer.
  if (!blocked && !unanswered) {
    blockedRow_ = 0;
    unansweredRow_ = 0;
    rowLines_.clear();
    return;
  }
  ++blockedRow_;
  // Counts the pages that were silent and not refused: 503, 503, 403 leave blockedRow_ at 3 and
  // this at 2, which EndPage reports as closed access.
  unansweredRow_ += unanswered && !blocked ? 1 : 0;
  // The lines of the whole row are gathered by moving them, so the caller's vector is spent
  // afterwards.
  for (std::string& line : lines) rowLines_.push_back(std::move(line));
}

void THIWalk::doFinish(TData&, uint16_t) {
  // A walk that was stopped has had its end reported, so onEnd does not follow onStopped.
  if (!Running()) return;
  SetState(TState::Finished);
  ShowProgress();
  FireNull(onEnd);
}
