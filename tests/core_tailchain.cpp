// A long chain of components that hand their value on by tail events runs in
// the dispatcher's loop: the stack does not grow with the chain's length.
#include <algorithm>
#include <cstdint>
#include <pthread.h>
#include <vector>

#include <gtest/gtest.h>

#include "Share.h"

namespace {

struct Passer {
  TPointLink onNext;
  static inline uintptr_t lowest = UINTPTR_MAX;
  static inline uintptr_t highest = 0;
  static inline int hops = 0;
  void doPass(TData& d, uint16_t) {
    volatile char here = 0;
    const auto addr = reinterpret_cast<uintptr_t>(&here);
    lowest = std::min(lowest, addr);
    highest = std::max(highest, addr);
    ++hops;
    MakeInteger(d, ValueToInteger(d) + 1);
    SetTail(d, onNext);
  }
};

struct Sink {
  int32_t got = -1;
  void doTake(TData& d, uint16_t) { got = ValueToInteger(d); }
};

constexpr int kChain = 100000;
constexpr size_t kStack = 256 * 1024;

struct ChainRun {
  std::vector<Passer>* chain;
  Sink* sink;
};

void* RunChain(void* arg) {
  auto* run = static_cast<ChainRun*>(arg);
  FireInteger(Link<&Passer::doPass>(&(*run->chain)[0]), 0);
  return nullptr;
}

TEST(TailChain, HundredThousandHopsRunAtConstantStackDepth) {
  std::vector<Passer> chain(kChain);
  Sink sink;
  for (int i = 0; i + 1 < kChain; ++i) chain[i].onNext = Link<&Passer::doPass>(&chain[i + 1]);
  chain.back().onNext = Link<&Sink::doTake>(&sink);

  EnableDispatch();
  ChainRun run{&chain, &sink};
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, kStack), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, &RunChain, &run), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  DisableDispatch();

  EXPECT_EQ(Passer::hops, kChain);
  EXPECT_EQ(sink.got, kChain);
  // Every hop ran in the same frame depth. Nested calls would have spread
  // the frames over megabytes (and overflowed the small stack).
  EXPECT_EQ(Passer::highest, Passer::lowest);
}

}  // namespace
