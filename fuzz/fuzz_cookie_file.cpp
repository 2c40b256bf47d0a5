// The cookie file reader, which reads a file a user hands the program (often
// exported from a browser). Input: the file's bytes.
//
// Checked: no field of a cookie holds a line end or another control
// character, nor a ';' in its value, so no cookie can add a header or another
// cookie's attributes; every cookie written back as a line reads back as the
// same cookie; at most 20 skipped lines are named, and the count is never
// below that; cookies and skipped lines together are no more than the lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "CookieFile.h"
#include "fuzz_check.h"

namespace {

bool Clean(const std::string& field) {
  for (const char c : field) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TCookieFile file = TCookieFile::Parse(text);
  size_t lines = 1;
  for (const char c : text) lines += c == '\n';
  FUZZ_CHECK(file.Cookies.size() + static_cast<size_t>(file.SkippedCount) <= lines, text);
  FUZZ_CHECK(file.Skipped.size() <= 20 && static_cast<size_t>(file.SkippedCount) >= file.Skipped.size(), text);
  for (const TCookie& c : file.Cookies) {
    for (const std::string* field : {&c.Domain, &c.Path, &c.Name, &c.Value}) FUZZ_CHECK(Clean(*field), *field);
    FUZZ_CHECK(c.Value.find(';') == std::string::npos, c.Value);
    FUZZ_CHECK(!c.Name.empty() && !c.Domain.empty() && c.Path[0] == '/', c.Line());
    const TCookieFile again = TCookieFile::Parse(c.Line());
    FUZZ_CHECK(again.Cookies.size() == 1 && again.SkippedCount == 0, c.Line());
    const TCookie& d = again.Cookies[0];
    FUZZ_CHECK(d.Domain == c.Domain && d.Subdomains == c.Subdomains && d.Path == c.Path && d.Secure == c.Secure &&
                   d.Expires == c.Expires && d.Name == c.Name && d.Value == c.Value && d.HttpOnly == c.HttpOnly,
               c.Line());
  }
  return 0;
}
