// A page server on 127.0.0.1 for trying the program without the real site:
// it answers GET <base>ID with the bundled sample page of that NPC id and
// anything else with 404. The pages and the sample NPC list are resources
// under :/demo (register the resources before making one).
#pragma once

#include <memory>
#include <string>

class TDemoServer {
 public:
  // Binds a free port on 127.0.0.1 and serves on a thread of its own.
  TDemoServer();
  ~TDemoServer();  // stops serving and waits for the thread
  TDemoServer(const TDemoServer&) = delete;
  TDemoServer& operator=(const TDemoServer&) = delete;

  // False when no port could be bound; Error() says why.
  bool Running() const;
  const std::string& Error() const;
  // The NPC page base address of the served pages, ending in "/npc/".
  std::string Base() const;

  // The sample NPC list, one "/ID" entry a line.
  static std::string SampleList();

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};
