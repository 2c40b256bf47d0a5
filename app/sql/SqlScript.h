// The SQL list as one script that runs as it is.
#pragma once

#include <string>
#include <vector>

// Joins the lines with CR LF. Only the end of the list is mended, and only
// where it could not run as it stands: when the last line that is not blank
// or a comment is a VALUES row (it starts with "(" and ends with "),"), its
// trailing comma becomes ";"; when it is an INSERT head that no row follows
// (it ends with the keyword VALUES), it becomes a comment line. Every other
// line is kept as it is.
std::string WholeScript(const std::vector<std::string>& lines);
