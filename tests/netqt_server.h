// A small HTTP server on 127.0.0.1 for the getter tests. It records the raw
// head of every request together with the client port it came from, and
// answers each request with the bytes the test's handler returns.
#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Loopback.h"

class TTestServer {
 public:
  struct TRequest {
    std::string Head;  // request line and headers, up to and including the empty line
    uint16_t ClientPort = 0;
    std::chrono::steady_clock::time_point At{};  // when its head had come in
  };
  struct TAnswer {
    std::string Bytes;   // sent at once
    bool Hold = false;   // then wait until Release() or until the client goes away
    std::string Rest;    // sent after Release(), or at once when TrickleMs is set
    int TrickleMs = 0;   // > 0: Rest goes out one byte at a time, one every TrickleMs
    bool Close = false;  // close the connection once answered
  };
  using THandler = std::function<TAnswer(const TRequest&)>;

  explicit TTestServer(THandler handler) : handler_(std::move(handler)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  ~TTestServer() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stopping_ = true;
      for (int fd : sockets_) ::shutdown(fd, SHUT_RDWR);
    }
    changed_.notify_all();
    ::shutdown(listen_, SHUT_RDWR);
    acceptor_.join();
    for (std::thread& t : connections_) t.join();
    for (int fd : sockets_) ::close(fd);
    ::close(listen_);
  }

  uint16_t Port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  std::vector<TRequest> Requests() {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
  }

  // Lets every held answer go on.
  void Release() {
    std::lock_guard<std::mutex> hold(lock_);
    released_ = true;
    changed_.notify_all();
  }

  // Blocks until n answers have been sent in full (held ones: their first part).
  void WaitForAnswersSent(size_t n) {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return sent_ >= n; });
  }

  // Blocks until a client has closed a connection that was held open.
  void WaitForClientCloseWhileHeld() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [&] { return closedWhileHeld_ > 0; });
  }

  // A port on which nothing listens.
  static uint16_t RefusingPort() { return FreeLoopbackPort(); }

 private:
  void AcceptLoop() {
    for (;;) {
      sockaddr_in peer{};
      socklen_t len = sizeof peer;
      const int fd = ::accept4(listen_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
      if (fd < 0) return;
      std::lock_guard<std::mutex> hold(lock_);
      if (stopping_) {
        ::close(fd);
        return;
      }
      sockets_.push_back(fd);
      const uint16_t clientPort = ntohs(peer.sin_port);
      connections_.emplace_back([this, fd, clientPort] { Serve(fd, clientPort); });
    }
  }

  void Serve(int fd, uint16_t clientPort) {
    std::string buffer;
    for (;;) {
      size_t end;
      while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
        char chunk[4096];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) return;
        buffer.append(chunk, static_cast<size_t>(got));
      }
      TRequest request{buffer.substr(0, end + 4), clientPort, std::chrono::steady_clock::now()};
      buffer.erase(0, end + 4);
      {
        std::lock_guard<std::mutex> hold(lock_);
        requests_.push_back(request);
      }
      const TAnswer answer = handler_(request);
      const bool sent = SendAll(fd, answer.Bytes);
      {
        std::lock_guard<std::mutex> hold(lock_);
        ++sent_;
      }
      changed_.notify_all();
      if (!sent) return;
      if (answer.Hold) {
        if (!HoldUntilReleased(fd)) return;
        if (!SendAll(fd, answer.Rest)) return;
      } else if (answer.TrickleMs > 0) {
        if (!Trickle(fd, answer.Rest, answer.TrickleMs)) return;
      }
      if (answer.Close) {
        ::shutdown(fd, SHUT_RDWR);
        return;
      }
    }
  }

  // False when the client closed the connection (or the server stops) first.
  bool HoldUntilReleased(int fd) {
    for (;;) {
      {
        std::lock_guard<std::mutex> hold(lock_);
        if (stopping_) return false;
        if (released_) return true;
      }
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) {
        char c;
        if (::recv(fd, &c, 1, MSG_PEEK) <= 0) {
          std::lock_guard<std::mutex> hold(lock_);
          ++closedWhileHeld_;
          changed_.notify_all();
          return false;
        }
      }
    }
  }

  // The server's own pacing: the thread that serves this connection waits.
  bool Trickle(int fd, const std::string& bytes, int gapMs) {
    for (char c : bytes) {
      {
        std::unique_lock<std::mutex> hold(lock_);
        if (changed_.wait_for(hold, std::chrono::milliseconds(gapMs), [&] { return stopping_; })) return false;
      }
      if (!SendAll(fd, std::string(1, c))) return false;
    }
    return true;
  }

  static bool SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t put = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (put <= 0) return false;
      done += static_cast<size_t>(put);
    }
    return true;
  }

  THandler handler_;
  int listen_ = -1;
  uint16_t port_ = 0;
  std::thread acceptor_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::thread> connections_;
  std::vector<int> sockets_;
  std::vector<TRequest> requests_;
  bool stopping_ = false;
  bool released_ = false;
  size_t sent_ = 0;
  size_t closedWhileHeld_ = 0;
};

// An answer with a status line, the given extra header lines and a body with
// its Content-Length.
inline std::string HttpAnswer(const std::string& status, const std::string& body, const std::string& headers = {}) {
  return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + headers + "\r\n" + body;
}

// What the server sends for a request: bytes at once, then as TAnswer says.
inline TTestServer::TAnswer Answer(std::string bytes, bool hold = false, bool close = false, int trickleMs = 0,
                                   std::string rest = {}) {
  TTestServer::TAnswer a;
  a.Bytes = std::move(bytes);
  a.Hold = hold;
  a.Close = close;
  a.TrickleMs = trickleMs;
  a.Rest = std::move(rest);
  return a;
}
