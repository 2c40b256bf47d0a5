// Shared pieces of the getter tests: an event recorder linked to a getter's
// events, and helpers that wait for threaded downloads on the Qt main thread.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <gtest/gtest.h>

#include "Share.h"
#include "Stream.h"
#include "TestFiles.h"
#include "hiHTTP_Get.h"
#include "loop_wait.h"

struct TRecorded {
  std::string Name;       // "progress", "content", "end", "size"
  int32_t Value = 0;      // progress total, size
  uint8_t Tag = 0;        // tag of the value the event carried
  std::string Bytes;      // content of a Stream value
  uint64_t Position = 0;  // stream position when onContent arrived
  std::string URL;        // the getter's ContentURL during the event
  int32_t Status = 0;     // the getter's Status, Complete and Failure during the event
  int32_t Complete = 0;
  int32_t Failure = 0;
  std::thread::id Thread;
};

class TRecorder {
 public:
  explicit TRecorder(THIHTTP_Get* getter) { Attach(getter); }

  void Attach(THIHTTP_Get* getter) {
    getter_ = getter;
    getter->onProgress = Link<&TRecorder::doProgress>(this);
    getter->onContent = Link<&TRecorder::doContent>(this);
    getter->onEnd = Link<&TRecorder::doEnd>(this);
    getter->onSize = Link<&TRecorder::doSize>(this);
  }

  std::vector<TRecorded> Events;
  std::function<void(const TRecorded&)> After;  // runs after each event is recorded

  void doProgress(TData& d, uint16_t) { Record("progress", d); }
  void doEnd(TData& d, uint16_t) { Record("end", d); }
  void doSize(TData& d, uint16_t) { Record("size", d); }
  void doContent(TData& d, uint16_t) {
    TRecorded e = Make("content", d);
    if (d.Tag == data_stream) {
      TStream* s = StreamOf(d);
      e.Position = s->Position();
      s->SetPosition(0);
      std::string bytes(s->Size(), '\0');
      s->Read(bytes.data(), bytes.size());
      e.Bytes = bytes;
      s->SetPosition(e.Position);
    }
    Push(e);
  }

  size_t Count(const std::string& name) const {
    size_t n = 0;
    for (const TRecorded& e : Events) n += e.Name == name;
    return n;
  }
  std::vector<int32_t> Totals() const {
    std::vector<int32_t> out;
    for (const TRecorded& e : Events) {
      if (e.Name == "progress") out.push_back(e.Value);
    }
    return out;
  }
  const TRecorded* Content() const { return First("content"); }
  const TRecorded* First(const std::string& name) const {
    for (const TRecorded& e : Events) {
      if (e.Name == name) return &e;
    }
    return nullptr;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const TRecorded& e : Events) out.push_back(e.Name);
    return out;
  }

 private:
  TRecorded Make(const char* name, TData& d) {
    TRecorded e;
    e.Name = name;
    e.Tag = d.Tag;
    e.Value = d.Tag == data_int ? ValueToInteger(d) : 0;
    e.Thread = std::this_thread::get_id();
    if (getter_ != nullptr) {
      TData url;
      getter_->varContentURL(url, 0);
      e.URL = url.StrValue;
      TData n;
      getter_->varStatus(n, 0);
      e.Status = ValueToInteger(n);
      getter_->varComplete(n, 0);
      e.Complete = ValueToInteger(n);
      getter_->varFailure(n, 0);
      e.Failure = ValueToInteger(n);
    }
    return e;
  }
  void Record(const char* name, TData& d) { Push(Make(name, d)); }
  void Push(const TRecorded& e) {
    Events.push_back(e);
    if (After) After(Events.back());
  }

  THIHTTP_Get* getter_ = nullptr;
};

// Runs the Qt main thread's events until the recorder has seen n onEnd events;
// false when the deadline came first.
[[nodiscard]] inline bool WaitForEnds(const TRecorder& recorder, size_t n) {
  return RunUntil([&] { return recorder.Count("end") >= n; });
}

// Runs the Qt main thread's events until the recorder has seen an event of that name.
[[nodiscard]] inline bool WaitForEvent(const TRecorder& recorder, const std::string& name) {
  return RunUntil([&] { return recorder.Count(name) > 0; });
}

// Delivers whatever hand-overs are already queued, without waiting for more.
inline void DrainEvents() {
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  TFileStream f(path, TFileStream::Mode::CreateTruncate);
  f.Write(bytes.data(), bytes.size());
}

// A fresh empty folder for files the tests write.
inline std::string TempFolder() {
  char pattern[] = "/tmp/dm-net-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  return made != nullptr ? std::string(made) : std::string("/tmp");
}

// The header lines of a request head, without the request line.
inline std::vector<std::string> HeaderLines(const std::string& head) {
  std::vector<std::string> lines;
  size_t start = head.find("\r\n");
  while (start != std::string::npos) {
    start += 2;
    const size_t end = head.find("\r\n", start);
    if (end == std::string::npos || end == start) break;
    lines.push_back(head.substr(start, end - start));
    start = end;
  }
  return lines;
}

inline std::string LowerText(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The header lines whose name (case-insensitive) begins with prefix.
inline std::vector<std::string> HeadersNamed(const std::string& head, const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : HeaderLines(head)) {
    if (LowerText(line).rfind(LowerText(prefix), 0) == 0) out.push_back(line);
  }
  return out;
}
