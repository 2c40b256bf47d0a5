/*
 * Searches backwards for the last VALUES row, then joins all lines in one forward pass, changing
 * only that row, so "(1,2)," becomes "(1,2);".
 */
#include "SqlScript.h"

namespace {
bool IsValuesRow(const std::string& line) {
  return line.size() >= 3 && line.front() == '(' && line.compare(line.size() - 2, 2, "),") == 0;
}
}  // namespace

std::string WholeScript(const std::vector<std::string>& lines) {
  // One past the end stands for "no VALUES row"; then no line is altered.
  size_t last = lines.size();
  for (size_t i = lines.size(); i-- > 0;) {
    if (IsValuesRow(lines[i])) {
      last = i;
      break;
    }
  }
  std::string script;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) script += "\r\n";
    if (i == last) {
      script.append(lines[i], 0, lines[i].size() - 1);
      script += ';';
    } else {
      script += lines[i];
    }
  }
  return script;
}
