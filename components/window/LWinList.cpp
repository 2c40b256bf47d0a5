#include "LWinList.h"

#include <cstring>
#include <memory>

#include "Stream.h"

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char CtrlZ = 26;

// Cuts a byte sequence that may arrive in pieces into lines.
class TLineCutter {
 public:
  TLineCutter(const THILWinList::TLineFn& line, bool stopAtCtrlZ)
      : line_(line), stopAtCtrlZ_(stopAtCtrlZ) {}

  // Takes the next piece; false once Ctrl-Z has ended the input.
  bool Feed(std::string_view piece) {
    const char* stops = stopAtCtrlZ_ ? "\r\x1a" : "\r";
    size_t i = 0;
    while (i < piece.size()) {
      if (afterCR_) {
        afterCR_ = false;
        if (piece[i] == LF) {
          ++i;
          continue;
        }
      }
      const size_t stop = piece.find_first_of(stops, i);
      current_.append(piece.substr(i, stop == std::string_view::npos ? std::string_view::npos
                                                                      : stop - i));
      if (stop == std::string_view::npos) return true;
      if (piece[stop] == CtrlZ) return false;
      line_(std::move(current_));
      current_.clear();
      afterCR_ = true;
      i = stop + 1;
    }
    return true;
  }

  // The text after the last CR is a line when it is not empty.
  void Finish() {
    if (!current_.empty()) line_(std::move(current_));
    current_.clear();
  }

 private:
  const THILWinList::TLineFn& line_;
  const bool stopAtCtrlZ_;
  std::string current_;
  bool afterCR_ = false;
};

}  // namespace

THILWinList::THILWinList(QWidget* parent) : THIWinList(parent) {}

std::vector<std::string> THILWinList::SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  const TLineFn add = [&](std::string&& line) { lines.push_back(std::move(line)); };
  TLineCutter cutter(add, false);
  cutter.Feed(text);
  cutter.Finish();
  return lines;
}

bool THILWinList::ReadLines(const TReadFn& read, const TLineFn& line) {
  const auto buffer = std::make_unique<char[]>(ReadBufferSize);
  TLineCutter cutter(line, true);
  for (;;) {
    const ptrdiff_t n = read(buffer.get(), ReadBufferSize);
    if (n < 0) return false;
    if (n == 0 || !cutter.Feed(std::string_view(buffer.get(), static_cast<size_t>(n)))) break;
  }
  cutter.Finish();
  return true;
}

void THILWinList::SetLines(const std::string& text) {
  BeginUpdate(text.size());
  for (const std::string& line : SplitLines(text)) AddLine(line);
  EndUpdate();
}

bool THILWinList::LoadLines(const TReadFn& read, size_t sizeHint) {
  BeginUpdate(sizeHint);
  const bool ok = ReadLines(read, [this](std::string&& line) { AddLine(line); });
  EndUpdate();
  return ok;
}

void THILWinList::doLoad(TData& d, uint16_t) {
  const std::string name = ReadTextPoint(d, dataFileName, FileName);
  if (name.empty() || !FileExists(name)) return;
  TFileStream file(name, TFileStream::Mode::Read);
  // A file that exists but cannot be opened is left alone like a missing one.
  if (!file.IsOpen()) return;
  const uint64_t size = file.Size();
  if (size > 0) {
    const TReadFn read = [&file](char* buf, size_t n) -> ptrdiff_t {
      const size_t got = file.Read(buf, n);
      if (got == 0 && file.Failed()) return -1;
      return static_cast<ptrdiff_t>(got);
    };
    if (!LoadLines(read, static_cast<size_t>(size))) return;
  }
  SetTailNull(d, onChange);
}
