/*
 * Converts between the text of a cookie file and TCookie records. Parse cuts the text into lines,
 * passes over blanks and comments, and hands each remaining line to ReadLine, which fills a cookie
 * or returns the reason for refusing it. TCookie::Line writes the fields back in the order
 * ReadLine expects.
 */
#include "CookieFile.h"

namespace {

constexpr size_t kMostNamed = 20;
constexpr std::string_view kHttpOnly = "#HttpOnly_";

bool Flag(std::string_view field, bool& value) {
  std::string lower(field);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower == "true") {
    value = true;
    return true;
  }
  if (lower == "false") {
    value = false;
    return true;
  }
  return false;
}

// Eighteen digits at most keep the sum within int64_t, whose maximum has nineteen. A sign is
// refused like any other non-digit.
bool Seconds(std::string_view field, int64_t& value) {
  if (field.empty() || field.size() > 18) return false;
  value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Why a line is no cookie; empty when it is one (then cookie holds it).
std::string ReadLine(std::string_view line, TCookie& cookie) {
  for (const char c : line) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && c != '\t') || b == 0x7F) return "a control character";
  }
  // Cut off before the split, or the marker would become part of the domain.
  if (line.substr(0, kHttpOnly.size()) == kHttpOnly) {
    cookie.HttpOnly = true;
    line.remove_prefix(kHttpOnly.size());
  }
  std::vector<std::string_view> fields;
  // The piece after the last tab is stored before the loop ends, so a line ending in a tab yields
  // an empty last field: "n" and a tab give "n" and "".
  for (size_t pos = 0;;) {
    const size_t tab = line.find('\t', pos);
    fields.push_back(line.substr(pos, tab == std::string_view::npos ? std::string_view::npos : tab - pos));
    if (tab == std::string_view::npos) break;
    pos = tab + 1;
  }
  if (fields.size() == 6) fields.emplace_back();  // a cookie without a value
  if (fields.size() != 7) return "not seven fields separated by tabs";
  cookie.Domain = fields[0];
  cookie.Path = fields[2];
  cookie.Name = fields[5];
  cookie.Value = fields[6];
  // A host name in a cookie file is ASCII (an international name in its
  // xn-- form); anything else can name no host.
  bool ascii = true;
  for (const char c : cookie.Domain) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (cookie.Domain.empty() || !ascii || cookie.Domain.find_first_of(" ;,") != std::string::npos) return "no domain";
  if (cookie.Path.empty() || cookie.Path[0] != '/') return "a path that does not begin with /";
  if (!Flag(fields[1], cookie.Subdomains) || !Flag(fields[3], cookie.Secure)) return "a flag that is not TRUE or FALSE";
  if (!Seconds(fields[4], cookie.Expires)) return "an expiry that is not a whole number of seconds";
  if (cookie.Name.empty() || cookie.Name.find_first_of(" \t;=") != std::string::npos) return "no cookie name";
  if (cookie.Value.find(';') != std::string::npos) return "a ';' in the value";
  return {};
}

}  // namespace

std::string TCookie::Line() const {
  return std::string(HttpOnly ? kHttpOnly : "") + Domain + "\t" + (Subdomains ? "TRUE" : "FALSE") + "\t" + Path + "\t" +
         (Secure ? "TRUE" : "FALSE") + "\t" + std::to_string(Expires) + "\t" + Name + "\t" + Value;
}

TCookieFile TCookieFile::Parse(std::string_view text) {
  TCookieFile file;
  int32_t number = 0;
  // A UTF-8 byte order mark would otherwise hide the '#' of a first-line comment.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  for (size_t pos = 0; pos < text.size();) {
    const size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    if (line[0] == '#' && line.substr(0, kHttpOnly.size()) != kHttpOnly) continue;
    // A fresh record for each line, because ReadLine may have filled some fields before it
    // refuses.
    TCookie cookie;
    const std::string why = ReadLine(line, cookie);
    if (why.empty()) {
      file.Cookies.push_back(std::move(cookie));
      continue;
    }
    // Only the list is capped: 25 bad lines leave 20 entries and a SkippedCount of 25.
    if (file.Skipped.size() < kMostNamed) file.Skipped.push_back("line " + std::to_string(number) + ": " + why);
    ++file.SkippedCount;
  }
  return file;
}
