// Files the tests read: whole files and the program's own resources.
#pragma once

#include <string>

// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// The SQL header the drop list starts with, as the program's resource holds
// it (app/resources/STR1, up to its closing zero byte).
std::string SqlHeader();
