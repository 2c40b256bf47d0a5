#include "SqlScript.h"

#include <string_view>

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trimmed(std::string_view line) {
  const size_t first = line.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
}

// A blank line, or a "-- " or "#" comment: nothing the server runs.
bool IsInert(std::string_view line) {
  const std::string_view t = Trimmed(line);
  if (t.empty() || t.front() == '#') return true;
  return t.size() >= 3 && t.substr(0, 2) == "--" && (t[2] == ' ' || t[2] == '\t');
}

bool IsValuesRow(std::string_view line) {
  return line.size() >= 3 && line.front() == '(' && line.substr(line.size() - 2) == "),";
}

// Ends with the keyword VALUES, in any case, after a blank or ")" or alone.
bool EndsWithValues(std::string_view line) {
  constexpr std::string_view kValues = "values";
  const std::string_view t = Trimmed(line);
  if (t.size() < kValues.size()) return false;
  const std::string_view tail = t.substr(t.size() - kValues.size());
  for (size_t i = 0; i < kValues.size(); ++i)
    if ((tail[i] | 0x20) != kValues[i]) return false;
  if (t.size() == kValues.size()) return true;
  const char before = t[t.size() - kValues.size() - 1];
  return before == ' ' || before == '\t' || before == ')';
}

}  // namespace

std::string WholeScript(const std::vector<std::string>& lines) {
  size_t last = lines.size();
  for (size_t i = lines.size(); i-- > 0;) {
    if (!IsInert(lines[i])) {
      last = i;
      break;
    }
  }
  std::string script;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) script += "\r\n";
    if (i == last && IsValuesRow(lines[i])) {
      script.append(lines[i], 0, lines[i].size() - 1);
      script += ';';
    } else if (i == last && EndsWithValues(lines[i])) {
      script += "-- ";
      script += lines[i];
    } else {
      script += lines[i];
    }
  }
  return script;
}
