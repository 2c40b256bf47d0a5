// A page server on 127.0.0.1 for trying the program without the real site:
// it answers GET <base>ID with the bundled sample page of that NPC id and
// anything else with 404. The pages and the sample NPC list are resources
// under :/demo (register the resources before making one).
//
// The server lives in a module of its own (libdm_demo.so) with the HTTP
// library it serves with, loaded only when the demo is asked for, so that no
// other start loads that library or runs its initialisation.
#pragma once

#include <memory>
#include <string>

class TDemoServer {
 public:
  virtual ~TDemoServer() = default;  // stops serving and waits for the thread

  // Loads the module and starts a server that binds a free port on 127.0.0.1
  // and serves on a thread of its own. Null when the module cannot be loaded,
  // with the reason in error.
  static std::unique_ptr<TDemoServer> Start(std::string& error);

  // False when no port could be bound; Error() says why.
  virtual bool Running() const = 0;
  virtual const std::string& Error() const = 0;
  // The NPC page base address of the served pages, ending in "/npc/".
  virtual std::string Base() const = 0;

  // The sample NPC list, one "/ID" entry a line.
  virtual std::string SampleList() const = 0;
};

// The module's entry point: a new server, already serving or with its error.
using TMakeDemoServer = TDemoServer* (*)();
inline constexpr const char* kMakeDemoServerSymbol = "dm_make_demo_server";
inline constexpr const char* kDemoModuleName = "libdm_demo.so";
