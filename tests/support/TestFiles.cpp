#include "TestFiles.h"

#include <fstream>
#include <sstream>

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string SqlHeader() {
  // The resource is read from the source tree, so tests that do not link
  // the application see the same text the program shows.
  const std::string text = ReadFile(DM_SOURCE_DIR "/app/resources/STR1");
  return text.substr(0, text.find('\0'));
}
