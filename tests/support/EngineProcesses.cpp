/*
 * Reads /proc once into a map by process id, then answers from that map alone. For each process
 * marked as an engine helper it follows the parent ids upward and keeps those whose line leads to
 * this process. The result is in rising id order, as the map holds it.
 */
#include "EngineProcesses.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

struct TProc {
  int Parent = 0;
  double CpuMs = 0;
  bool Engine = false;  // its command line is the engine's helper program
  bool Ended = false;
};

std::string ReadProcFile(int pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every process /proc shows, by id.
std::map<int, TProc> AllProcesses() {
  std::map<int, TProc> all;
  DIR* dir = opendir("/proc");
  if (dir == nullptr) return all;
  // The CPU times in stat count clock ticks: at 100 ticks a second one tick is 10 ms, so utime 20
  // and stime 5 give 250 ms.
  const double tickMs = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  while (dirent* entry = readdir(dir)) {
    const int pid = std::atoi(entry->d_name);
    // atoi gives 0 for names that are not numbers, such as "self".
    if (pid <= 0) continue;
    // The command name in parentheses may hold anything; the fields after
    // the last ')' are: state, parent, then (after nine more) utime, stime.
    const std::string stat = ReadProcFile(pid, "stat");
    const size_t close = stat.rfind(')');
    // A process that ended after readdir listed it reads as empty and is skipped here.
    if (close == std::string::npos || close + 2 > stat.size()) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string state;
    TProc p;
    long skip = 0, utime = 0, stime = 0;
    fields >> state >> p.Parent;
    for (int i = 0; i < 9; ++i) fields >> skip;
    fields >> utime >> stime;
    p.CpuMs = static_cast<double>(utime + stime) * tickMs;
    p.Ended = state == "Z";
    p.Engine = ReadProcFile(pid, "cmdline").find("QtWebEngineProcess") != std::string::npos;
    all[pid] = p;
  }
  closedir(dir);
  return all;
}

}  // namespace

std::vector<TEngineProcess> EngineProcesses() {
  const std::map<int, TProc> all = AllProcesses();
  const int self = static_cast<int>(getpid());
  std::vector<TEngineProcess> helpers;
  for (const auto& [pid, p] : all) {
    if (!p.Engine) continue;
    // The walk ends at this process, at id 1 or below, or at a parent the map lacks; only the
    // first counts.
    int up = p.Parent;
    while (up > 1 && up != self && all.count(up)) up = all.at(up).Parent;
    if (up != self) continue;
    const auto parent = all.find(p.Parent);
    // If this process 100 has a helper 101, and that has a helper 102, only 102 gets true.
    const bool forkedByZygote = parent != all.end() && parent->second.Engine && !parent->second.Ended;
    helpers.push_back({pid, p.CpuMs, forkedByZygote, p.Ended});
  }
  return helpers;
}
