// A page server for the benchmarks that walk the real window: it answers
// /npc/<id> at once with the page a function makes from the id, keeping
// connections alive, in a process of its own. It is forked before the
// benchmark starts any thread, so that serving the pages is charged neither to
// the program nor to its helpers, and it ends with the benchmark, however that
// ends.
#pragma once

#include <atomic>
#include <functional>
#include <new>
#include <signal.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

class TPageServer {
 public:
  using TPageOf = std::function<std::string(const std::string& id)>;

  explicit TPageServer(TPageOf pageOf) {
    void* shared = mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return;
    requests_ = new (shared) std::atomic<long>(0);
    int ports[2];
    if (pipe(ports) != 0) return;
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(0);
      close(ports[0]);
      Serve(ports[1], pageOf);
      _exit(0);
    }
    close(ports[1]);
    if (read(ports[0], &port_, sizeof port_) != static_cast<ssize_t>(sizeof port_)) port_ = 0;
    close(ports[0]);
  }
  ~TPageServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  TPageServer(const TPageServer&) = delete;
  TPageServer& operator=(const TPageServer&) = delete;

  bool Running() const { return pid_ > 0 && port_ > 0; }
  int Pid() const { return pid_; }
  int Port() const { return port_; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/npc/"; }
  long Requests() const { return requests_ ? requests_->load() : 0; }

 private:
  // The server process: tells its port through the pipe, then serves until
  // it is ended.
  void Serve(int portPipe, const TPageOf& pageOf) {
    httplib::Server server;
    server.set_keep_alive_max_count(1000000);
    server.set_tcp_nodelay(true);
    server.Get(R"(/npc/(\d+))", [this, &pageOf](const httplib::Request& req, httplib::Response& res) {
      ++*requests_;
      res.set_content(pageOf(req.matches[1]), "text/html");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (write(portPipe, &port, sizeof port) != static_cast<ssize_t>(sizeof port)) return;
    close(portPipe);
    server.listen_after_bind();
  }

  std::atomic<long>* requests_ = nullptr;
  pid_t pid_ = -1;
  int port_ = 0;
};
