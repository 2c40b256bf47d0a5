// The SQL list as one script that runs as it is.
#pragma once

#include <string>
#include <vector>

// Joins the lines with CR LF and ends the last VALUES row with ";" instead of
// its trailing comma (a VALUES row starts with "(" and ends with "),").
std::string WholeScript(const std::vector<std::string>& lines);
