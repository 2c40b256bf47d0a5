/*
 * Fills a list component with lines cut from a text or supplied by a reader, adding them between
 * BeginUpdate and EndUpdate. doLoad takes a file name from its data, streams that file through
 * LoadLines and passes the data on to onChange at the end.
 */
#include "LWinList.h"

#include <utility>

#include "Stream.h"

THILWinList::THILWinList(QWidget* parent) : THIWinList(parent) {}

void THILWinList::SetLines(const std::string& text) {
  BeginUpdate(text.size());
  for (std::string& line : TLineCutter::Split(text, TextRules)) AddLine(std::move(line));
  EndUpdate();
}

bool THILWinList::LoadLines(const TLineCutter::TReadFn& read, size_t sizeHint) {
  BeginUpdate(sizeHint);
  const bool ok = TLineCutter::ReadLines(read, FileRules, [this](std::string&& line) { AddLine(std::move(line)); });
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
  // A read error ends the load here, so onChange is not raised.
  if (size > 0 && !LoadLines(TLineCutter::FileReader(file), static_cast<size_t>(size))) return;
  SetTailNull(d, onChange);
}
