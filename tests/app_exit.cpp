// Closing the real program as a user does: the program runs on an X server of
// the test's own with a window manager, shows a page in its web view, and the
// window manager is asked to close the main window (which sends the window
// WM_DELETE_WINDOW). The process must end well within two seconds, idle and
// while a download hangs on a server that has stopped sending. And the real
// program killed in the middle of a walk: the next start restores its lines.
//
// Skipped when Xvfb, openbox, xdotool, wmctrl or xclip is missing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "NpcPage.h"
#include "netqt_server.h"

extern char** environ;

namespace {

// Takes a file or folder the test made away when the test ends, however it
// ends; what it held has been shown in the test's messages by then.
struct TRemovedAtEnd {
  std::string path;
  ~TRemovedAtEnd() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

using TClock = std::chrono::steady_clock;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string ProgramDir() {
  char path[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  std::string self(path, n > 0 ? static_cast<size_t>(n) : 0);
  return self.substr(0, self.rfind('/'));
}

// Starts a program with the given environment additions; its output goes to
// the file named, or nowhere.
pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::string& output = "/dev/null", int keepFd = -1) {
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var = *e;
    if (!env.count(var.substr(0, var.find('=')))) vars.push_back(var);
  }
  for (const auto& [name, value] : env) vars.push_back(name + "=" + value);
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (keepFd >= 0) posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Runs a shell command to its end (bounded by timeout(1)); true on exit code 0.
bool RunShell(const std::string& command, const std::map<std::string, std::string>& env) {
  const pid_t pid = Spawn({"sh", "-c", "timeout 20 sh -c '" + command + "'"}, env);
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Waits for a process of ours to end; the seconds it took, or a negative
// number when it did not end in time. The exit status goes to status.
double WaitForEnd(pid_t pid, TClock::time_point since, double patience, int& status) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  pollfd p{fd, POLLIN, 0};
  const bool ended = fd >= 0 && ::poll(&p, 1, static_cast<int>(patience * 1000)) == 1;
  const double seconds = std::chrono::duration<double>(TClock::now() - since).count();
  if (fd >= 0) ::close(fd);
  if (!ended) return -1;
  ::waitpid(pid, &status, 0);
  return seconds;
}

// Waits for a condition that another process makes true; checked every 20 ms.
bool WaitUntil(const std::function<bool()>& condition, double patience) {
  const auto deadline = TClock::now() + std::chrono::duration<double>(patience);
  while (!condition()) {
    if (TClock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Processes below pid that the web engine's zygote forked: its renderers.
int Renderers(pid_t pid) {
  std::map<int, std::pair<int, bool>> all;  // pid: parent, an engine helper
  DIR* dir = ::opendir("/proc");
  while (dir != nullptr) {
    dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const int p = std::atoi(entry->d_name);
    if (p <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(p) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(text.substr(close + 2));
    std::string state;
    int parent = 0;
    fields >> state >> parent;
    std::ifstream cmd("/proc/" + std::to_string(p) + "/cmdline");
    std::string line((std::istreambuf_iterator<char>(cmd)), std::istreambuf_iterator<char>());
    all[p] = {parent, line.find("QtWebEngineProcess") != std::string::npos && state != "Z"};
  }
  if (dir != nullptr) ::closedir(dir);
  int count = 0;
  for (const auto& [p, info] : all) {
    const auto parent = all.find(info.first);
    if (!info.second || parent == all.end() || !parent->second.second) continue;
    int up = parent->second.first;
    while (up > 1 && up != pid && all.count(up)) up = all[up].first;
    count += up == pid;
  }
  return count;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string NpcPage(const std::string& id) {
  return NpcPageOf(
      {.title = "NPC " + id,
       .facts = "<tr><td><ul><li>Level: " + id + "</li></ul></td></tr><tr><td>Patch Info: 1.0</td></tr>",
       .loot = LootListview({{.id = "110000001", .pct = "12.5", .mia = "1", .mxa = "2"}}, {.cols = std::nullopt}),
       .newline = ""});
}

// An X server and a window manager of the test's own.
class TDesktop {
 public:
  TDesktop() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    xvfb_ = Spawn({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, {}, "/dev/null",
                  fds[1]);
    ::close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    char number[16] = {};
    if (xvfb_ > 0 && ::poll(&p, 1, 20000) == 1 && ::read(fds[0], number, sizeof number - 1) > 0)
      display_ = ":" + std::to_string(std::atoi(number));
    ::close(fds[0]);
    if (display_.empty()) return;
    // A window manager that gives up at once (the new server not quite
    // ready for it) is started again.
    for (int tries = 0; tries < 3 && !ready_; ++tries) {
      if (wm_ > 0 && ::waitpid(wm_, nullptr, WNOHANG) == 0) {
        ::kill(wm_, SIGTERM);
        ::waitpid(wm_, nullptr, 0);
      }
      wm_ = Spawn({"openbox"}, Env());
      const auto up = [&] { return RunShell("wmctrl -m", Env()); };
      ready_ = wm_ > 0 && WaitUntil([&] { return up() || ::waitpid(wm_, nullptr, WNOHANG) == wm_; }, 10) && up();
    }
  }
  ~TDesktop() {
    for (pid_t pid : {wm_, xvfb_}) {
      if (pid <= 0 || ::waitpid(pid, nullptr, WNOHANG) != 0) continue;  // never started, or ended
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
  bool Ready() const { return ready_; }
  std::map<std::string, std::string> Env() const { return {{"DISPLAY", display_}, {"QT_QPA_PLATFORM", "xcb"}}; }

 private:
  pid_t xvfb_ = -1;
  pid_t wm_ = -1;
  std::string display_;
  bool ready_ = false;
};

struct ExitCase {
  const char* name;
  bool downloading;  // a download hangs when the window is closed
};

class ProgramExit : public testing::TestWithParam<ExitCase> {};

TEST_P(ProgramExit, EndsSoonAfterTheWindowManagerClosesTheWindow) {
  for (const char* tool : {"Xvfb", "openbox", "xdotool", "wmctrl", "xclip"}) {
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string program = ProgramDir() + "/../app/dropminer";
  ASSERT_EQ(::access(program.c_str(), X_OK), 0) << program;
  TDesktop desktop;
  ASSERT_TRUE(desktop.Ready()) << "no X server with a window manager";
  auto env = desktop.Env();
  // Settings and recovery files of the run stay in the test's folder.
  const std::string home = testing::TempDir() + "app_exit_" + GetParam().name + "_home";
  const TRemovedAtEnd homeGoes{home};
  env["XDG_STATE_HOME"] = home + "/state";
  env["XDG_CONFIG_HOME"] = home + "/config";

  // /npc/1 answers at once; /npc/2 sends its head and a first piece, then nothing.
  TTestServer server([](const TTestServer::TRequest& request) {
    TTestServer::TAnswer a;
    if (request.Head.find("GET /npc/1 ") == 0) {
      a.Bytes = HttpAnswer("200 OK", NpcPage("1"));
    } else {
      a.Bytes = "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + std::string(3000, 'p');
      a.Hold = true;
    }
    return a;
  });
  const auto asked = [&](const std::string& path) {
    size_t n = 0;
    for (const TTestServer::TRequest& r : server.Requests()) n += r.Head.find("GET " + path + " ") == 0;
    return n;
  };

  const std::string log = testing::TempDir() + "app_exit_" + GetParam().name + ".log";
  const TRemovedAtEnd logGoes{log};
  const pid_t pid = Spawn({program, "--base-url", server.Url("/npc/")}, env, log);
  ASSERT_GT(pid, 0);
  // Pastes the address of path into the address field, which has the focus,
  // until the server is asked for it. Keys may be lost while the main window
  // is still being mapped and its native window replaced: then it pastes again.
  const auto paste = [&](const std::string& path) {
    for (int tries = 0; tries < 5; ++tries) {
      RunShell("printf %s " + server.Url(path) +
                   " | xclip -selection clipboard >/dev/null 2>&1; xdotool "
                   "search --sync --onlyvisible --name \"^Dropminer 2.0$\" windowactivate --sync key ctrl+a ctrl+v",
               env);
      if (WaitUntil([&] { return asked(path) > 0; }, 3)) return true;
    }
    return false;
  };
  // The start-up message comes first, the only window of the program on
  // screen; Enter closes it (xdotool then fails to reach the window that has
  // gone, so its answer is not looked at) and the main window shows. A key
  // that is lost is pressed again.
  const auto mainShown = [&] { return RunShell("xdotool search --onlyvisible --name \"^Dropminer 2.0$\"", env); };
  bool shown = false;
  for (int tries = 0; tries < 5 && !shown; ++tries) {
    RunShell("xdotool search --sync --onlyvisible --class dropminer windowactivate --sync key Return", env);
    shown = WaitUntil(mainShown, 3);
  }
  EXPECT_TRUE(shown) << ReadAll(log);
  EXPECT_TRUE(paste("/npc/1")) << ReadAll(log);
  // The page is in once the size query and the download have asked for it;
  // the web view shows its facts in a renderer of the engine.
  EXPECT_TRUE(WaitUntil([&] { return asked("/npc/1") >= 2 && Renderers(pid) > 0; }, 30))
      << "page requests: " << asked("/npc/1") << ", renderers: " << Renderers(pid);
  if (GetParam().downloading) {
    EXPECT_TRUE(paste("/npc/2"));
    EXPECT_TRUE(WaitUntil([&] { return asked("/npc/2") >= 2; }, 30)) << "the hanging download never started";
  }

  const auto closing = TClock::now();
  EXPECT_TRUE(RunShell("wmctrl -c \"Dropminer 2.0\"", env));
  int status = -1;
  const double seconds = WaitForEnd(pid, closing, 10, status);
  if (seconds < 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  std::printf("from the close request to the end of the process: %.3f s\n", seconds);
  EXPECT_GE(seconds, 0) << "still running 10 s after the close request";
  EXPECT_LT(seconds, 1.5);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << ReadAll(log);
  server.Release();
}

// Lines of a file, without their LF.
std::vector<std::string> FileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A shell condition, to stand before a command, that holds only while the
// active window belongs to the process pid: a key or click made while the
// window manager has not yet handed the focus over would otherwise reach the
// other program's window.
std::string OnlyIfActive(pid_t pid) {
  return "[ \"$(xdotool getactivewindow getwindowpid 2>/dev/null)\" = " + std::to_string(pid) + " ] && ";
}

std::string SessionFile(const std::string& state, pid_t pid) {
  return state + "/dropminer/session-" + std::to_string(pid) + ".lines";
}

// The real program killed in the middle of a walk of the demo's local pages,
// beside a second one that runs on: the next start offers the killed one's
// lines and restores exactly them; the running one's file is left alone.
TEST(ProgramKilled, NextStartRestoresTheLinesOfTheKilledWindowOnly) {
  for (const char* tool : {"Xvfb", "openbox", "xdotool", "wmctrl"}) {
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const std::string program = ProgramDir() + "/../app/dropminer";
  TDesktop desktop;
  ASSERT_TRUE(desktop.Ready()) << "no X server with a window manager";
  const std::string home = testing::TempDir() + "app_exit_home_" + std::to_string(::getpid());
  const TRemovedAtEnd homeGoes{home};
  std::filesystem::create_directories(home);
  auto env = desktop.Env();
  env["XDG_STATE_HOME"] = home + "/state";
  env["XDG_CONFIG_HOME"] = home + "/config";
  const std::string state = home + "/state";

  // Starts the demo window and answers the start-up message (and whatever
  // box comes next while until() is false) with Enter.
  const auto start = [&](const std::function<bool(pid_t)>& until) {
    const pid_t pid = Spawn({program, "--demo"}, env,
                            home + "/start_" + std::to_string(TClock::now().time_since_epoch().count()) + ".log");
    const bool ok = WaitUntil(
        [&] {
          RunShell("for w in $(xdotool search --onlyvisible --pid " + std::to_string(pid) +
                       " --class dropminer); do xdotool windowactivate --sync $w && " + OnlyIfActive(pid) +
                       "xdotool key Return; done",
                   env);
          return until(pid);
        },
        30);
    EXPECT_TRUE(ok);
    return pid;
  };
  const auto mirrored = [&](pid_t pid) { return ::access(SessionFile(state, pid).c_str(), F_OK) == 0; };
  const pid_t first = start(mirrored);
  const pid_t second = start(mirrored);
  ASSERT_NE(SessionFile(state, first), SessionFile(state, second)) << "one file per window";

  // "Запустить перебор" in the first window; killed once rows are in its file.
  // A click lost while the window is still settling is made again.
  const auto rowsIn = [&] { return FileLines(SessionFile(state, first)).size() >= 14; };
  bool walking = false;
  for (int tries = 0; tries < 5 && !walking; ++tries) {
    RunShell("w=$(xdotool search --onlyvisible --pid " + std::to_string(first) +
                 " --name \"^Dropminer 2.0\" | head -1); xdotool windowactivate --sync $w && " + OnlyIfActive(first) +
                 "xdotool mousemove --window $w 440 15 click 1",
             env);
    walking = WaitUntil(rowsIn, 5);
  }
  EXPECT_TRUE(walking);
  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
  const std::vector<std::string> left = FileLines(SessionFile(state, first));
  ASSERT_GE(left.size(), 14u);
  EXPECT_EQ(left[11].rfind("(9001", 0), 0u) << left[11];

  // The next start offers them (Enter: restore) and mirrors exactly them.
  const pid_t third = start([&](pid_t pid) { return FileLines(SessionFile(state, pid)) == left; });
  EXPECT_EQ(FileLines(SessionFile(state, third)), left);
  EXPECT_NE(::access(SessionFile(state, first).c_str(), F_OK), 0) << "the restored file goes";
  EXPECT_EQ(::access(SessionFile(state, second).c_str(), F_OK), 0) << "the running window's file stays";
  EXPECT_EQ(FileLines(SessionFile(state, second)).size(), 11u) << "and holds its own lines";
  for (const pid_t pid : {second, third}) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Closing, ProgramExit,
                         testing::Values(ExitCase{"Idle", false}, ExitCase{"DuringSlowDownload", true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
