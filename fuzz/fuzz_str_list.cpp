// The line splitter of the string list, which reads the list of NPC pages.
// Input: the file's bytes.
//
// Checked: no line holds a CR or a zero byte; there are never more lines than
// line breaks plus one, nor more bytes in them than in the text; and the lines,
// each written back with CR LF after it, split into the same lines again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "LineCutter.h"
#include "fuzz_check.h"
#include "hiStrList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = TLineCutter::Split(text, THIStrList::Rules);

  size_t breaks = 0;
  for (const char c : text) breaks += c == '\r' || c == '\n';
  FUZZ_CHECK(lines.size() <= breaks + 1, text);
  size_t bytes = 0;
  std::string written;
  for (const std::string& line : lines) {
    FUZZ_CHECK(line.find('\r') == std::string::npos, line);
    FUZZ_CHECK(line.find('\0') == std::string::npos, line);
    bytes += line.size();
    written += line;
    written += "\r\n";
  }
  FUZZ_CHECK(bytes <= text.size(), text);
  // A byte-order mark in front of the first line belongs to the file, not the line.
  if (!lines.empty() && lines.front().rfind("\xEF\xBB\xBF", 0) == 0) return 0;
  FUZZ_CHECK(TLineCutter::Split(written, THIStrList::Rules) == lines, text);
  return 0;
}
