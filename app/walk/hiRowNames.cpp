#include "hiRowNames.h"

#include "SqlScript.h"
#include "TextDecode.h"

namespace {

// The item finder's markers: a block runs from the first to the next second.
constexpr std::string_view kItemStart = "{\"id\":";
constexpr std::string_view kItemEnd = ",\"n\":\"";

std::string_view TextOf(const TData& d, std::string& buf) {
  if ((d.Tag & ~TailFlag) == data_str) return StringText(d);
  buf = ValueToString(d);
  return buf;
}

// The name after an item block: up to the closing quote, a quote after a
// backslash being part of it.
std::string_view NameAt(std::string_view text, size_t start) {
  size_t end = start;
  while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
  return text.substr(start, std::min(end, text.size()) - start);
}

}  // namespace

std::string THIRowNames::CommentSafe(std::string_view text) {
  if (text.size() > kMaxText) {
    size_t cut = kMaxText;
    // Not inside a UTF-8 sequence: back over its continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut);
  }
  std::string safe(text);
  for (char& c : safe)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  const size_t first = safe.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return safe.substr(first, safe.find_last_not_of(' ') - first + 1);
}

std::string_view THIRowNames::TitleOf(std::string_view page) {
  constexpr std::string_view kOpen = "<title>";
  constexpr std::string_view kClose = "</title>";
  const size_t open = page.find(kOpen);
  if (open == std::string_view::npos) return {};
  const size_t start = open + kOpen.size();
  const size_t close = page.find(kClose, start);
  if (close == std::string_view::npos) return {};
  return page.substr(start, close - start);
}

void THIRowNames::doPage(TData& d, uint16_t) {
  headed_ = false;
  if (Enabled) {
    std::string buf;
    title_ = CommentSafe(DecodeHtmlText(TitleOf(TextOf(d, buf))));
  }
  SetTail(d, onPage);
}

void THIRowNames::doSection(TData& d, uint16_t) {
  section_.clear();
  cursor_ = 0;
  if (Enabled) {
    std::string buf;
    section_ = TextOf(d, buf);
  }
  SetTail(d, onSection);
}

void THIRowNames::doItem(TData& d, uint16_t) {
  name_.clear();
  if (Enabled) {
    // The block the finder has just found is the next one from the cursor.
    const size_t start = section_.find(kItemStart, cursor_);
    const size_t end = start == std::string::npos ? start : section_.find(kItemEnd, start + kItemStart.size());
    if (end != std::string::npos) {
      cursor_ = end + kItemEnd.size();
      name_ = CommentSafe(DecodeJsonString(NameAt(section_, cursor_)));
    }
  }
  SetTail(d, onItem);
}

void THIRowNames::doRow(TData& d, uint16_t) {
  if (!Enabled) {
    SetTail(d, onRow);
    return;
  }
  std::string row = ValueToString(d);
  const std::string_view id = RowNpcId(row);
  if (id.empty()) {
    SetTailString(d, onRow, std::move(row));
    return;
  }
  if (!headed_) {
    headed_ = true;
    if (!title_.empty()) FireString(onHead, "-- " + std::string(id) + ": " + title_);
    FireString(onHead, std::string(kInsertHead));
  }
  if (!name_.empty()) row += " -- " + name_;
  SetTailString(d, onRow, std::move(row));
}
