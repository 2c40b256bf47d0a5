// The web engine's helper processes below this process, as /proc shows them:
// for tests that check how many renderers the engine starts and benchmarks
// that add up what its helpers cost.
#pragma once

#include <vector>

struct TEngineProcess {
  int Pid = 0;
  double CpuMs = 0;       // user and system time so far
  bool Renderer = false;  // forked by the engine's zygote (itself a helper)
  bool Ended = false;     // exited, not yet reaped by its parent
};

// Every helper of the web engine that descends from this process, now. A
// helper that lived and ended between two calls is not seen.
std::vector<TEngineProcess> EngineProcesses();
