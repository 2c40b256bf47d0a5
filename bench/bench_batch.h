// What the batch benchmarks share: a loopback page server that counts its
// requests and notes when the first one came, and a way to run a program
// quietly and learn its exit status, its time and its resource use.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

#include <httplib.h>

extern char** environ;

using TBenchClock = std::chrono::steady_clock;

// Answers /npc/<id> with page, or with other for the ids from otherFrom on.
class TPageServer {
 public:
  TPageServer(std::string page, std::string other, int otherFrom)
      : page_(std::move(page)), other_(std::move(other)), otherFrom_(otherFrom) {
    server_.set_keep_alive_max_count(1000000);
    server_.set_tcp_nodelay(true);  // else each answer waits on a delayed ACK
    server_.Get(R"(/npc/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      int64_t none = 0;
      if (firstRequest_.compare_exchange_strong(none, TBenchClock::now().time_since_epoch().count())) {
        std::lock_guard<std::mutex> hold(firstLock_);
        firstCame_.notify_all();
      }
      ++requests_;
      res.set_content(std::stoi(req.matches[1]) >= otherFrom_ ? other_ : page_, "text/html");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~TPageServer() {
    server_.stop();
    thread_.join();
  }
  TPageServer(const TPageServer&) = delete;
  TPageServer& operator=(const TPageServer&) = delete;

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/npc/"; }
  void Reset() {
    firstRequest_ = 0;
    requests_ = 0;
  }
  int Requests() const { return requests_; }
  // Waits until the first request since Reset has come; false after timeout.
  bool WaitFirstRequest(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> hold(firstLock_);
    return firstCame_.wait_for(hold, timeout, [this] { return firstRequest_.load() != 0; });
  }
  TBenchClock::time_point FirstRequest() const {
    return TBenchClock::time_point(TBenchClock::duration(firstRequest_.load()));
  }
  size_t PageBytes(bool other) const { return other ? other_.size() : page_.size(); }

 private:
  const std::string page_, other_;
  const int otherFrom_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int64_t> firstRequest_{0};
  std::mutex firstLock_;
  std::condition_variable firstCame_;
  std::atomic<int> requests_{0};
};

// Starts a program with standard output going to the file out (nowhere when
// empty) and standard error nowhere; false when it could not be started.
inline bool SpawnQuiet(const std::vector<std::string>& args, const std::string& out, pid_t& pid) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  return spawned == 0;
}

// One quiet run of a program to its end.
struct TChildRun {
  bool Ok = false;  // it ran and ended with exit status 0
  TBenchClock::time_point Start;
  double Seconds = 0;  // from its start to its end
  rusage Usage{};
};

inline TChildRun RunQuiet(const std::vector<std::string>& args) {
  TChildRun run;
  run.Start = TBenchClock::now();
  pid_t pid = 0;
  if (!SpawnQuiet(args, {}, pid)) return run;
  int status = 0;
  wait4(pid, &status, 0, &run.Usage);
  run.Seconds = std::chrono::duration<double>(TBenchClock::now() - run.Start).count();
  run.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}
