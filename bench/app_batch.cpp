// A batch walk of 2,000 NPC pages with --interval 0 against a loopback server
// that answers at once, beside the floor: the curl program given the same
// addresses in one process, which fetches them one after the other on one
// kept-alive connection; and beside its peer, the script a user would write
// instead (batch_peer.py: Python's http.client on one kept-alive connection and
// a regular expression over the loot data), checked first to give the same
// rows as the program.
//
// Each run is a child process; its CPU time and peak RSS come from wait4, its
// time to the first request from the server's log. After the runs the program
// prints pages/s, CPU seconds per page, peak RSS and time to first request of
// each, and the batch/curl and batch/peer ratios of pages/s.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <httplib.h>

#include "NpcPage.h"
#include "bench_support.h"

#ifndef DM_DROPMINER
#define DM_DROPMINER "dropminer"
#endif

extern char** environ;

namespace {

constexpr int kPages = 2000;
using TClock = std::chrono::steady_clock;

// A page with a facts block, twenty loot items and filler: fillerBytes of
// 40000 give about the size of a real NPC page.
std::string Page(const std::string& id, size_t fillerBytes) {
  std::vector<TLootItem> loot;
  for (int i = 0; i < 20; ++i)
    loot.push_back({.id = std::to_string(100000 + i),
                    .pct = std::to_string(i) + ".5",
                    .mia = "1",
                    .mxa = std::to_string(1 + i % 3),
                    .name = "Item " + std::to_string(i),
                    .more = ",\"q\":2,\"lvl\":10"});
  return NpcPageOf({.title = "NPC " + id,
                    .facts = "<tr><td>Level: 10</td></tr><tr><td>Patch Info: 1.0</td></tr>",
                    .loot = LootListview(loot),
                    .beforeLoot = std::string(fillerBytes * 3 / 4, ' '),
                    .afterLoot = std::string(fillerBytes / 4, ' ')});
}

class TServer {
 public:
  // Ids from kSmallIds on get the small page.
  static constexpr int kSmallIds = 500000;
  TServer() : page_(Page("1", 40000)), small_(Page("1", 0)) {
    server_.set_keep_alive_max_count(100000);
    server_.set_tcp_nodelay(true);  // else each answer waits on a delayed ACK
    server_.Get(R"(/npc/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      int64_t none = 0;
      firstRequest_.compare_exchange_strong(none, TClock::now().time_since_epoch().count());
      ++requests_;
      res.set_content(std::stoi(req.matches[1]) >= kSmallIds ? small_ : page_, "text/html");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~TServer() {
    server_.stop();
    thread_.join();
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/npc/"; }
  void Reset() {
    firstRequest_ = 0;
    requests_ = 0;
  }
  int Requests() const { return requests_; }
  TClock::time_point FirstRequest() const { return TClock::time_point(TClock::duration(firstRequest_.load())); }
  size_t PageBytes(bool small) const { return small ? small_.size() : page_.size(); }

 private:
  const std::string page_, small_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<int64_t> firstRequest_{0};
  std::atomic<int> requests_{0};
};

TServer* g_server = nullptr;
std::string g_list, g_smallList;  // the NPC list files

struct TTotals {
  int Runs = 0;
  double Seconds = 0, CpuSeconds = 0, FirstRequestSeconds = 0;
  long PeakRssKb = 0;
  int Pages = 0;
  double PagesPerSecond() const { return Seconds > 0 ? Pages / Seconds : 0; }
};
TTotals g_batch, g_curl, g_peer, g_batchSmall, g_curlSmall;

// Runs a program with standard output going to the file out (nowhere when
// empty) and standard error nowhere; false when it could not run or ended
// with an exit status other than 0.
bool Spawn(const std::vector<std::string>& args, const std::string& out, pid_t& pid) {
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

bool RunChild(const std::vector<std::string>& args, TTotals& totals, benchmark::State& state) {
  g_server->Reset();
  const TClock::time_point start = TClock::now();
  pid_t pid = 0;
  if (!Spawn(args, {}, pid)) return false;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
  state.SetIterationTime(seconds);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || g_server->Requests() != kPages) return false;
  ++totals.Runs;
  totals.Seconds += seconds;
  totals.Pages += kPages;
  totals.CpuSeconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  totals.FirstRequestSeconds += std::chrono::duration<double>(g_server->FirstRequest() - start).count();
  totals.PeakRssKb = std::max(totals.PeakRssKb, usage.ru_maxrss);
  return true;
}

std::vector<std::string> BatchArgs(const std::string& list) {
  return {DM_DROPMINER, "--list", list, "--interval", "0", "--base-url", g_server->Base(), "--quiet"};
}

std::vector<std::string> PeerArgs(const std::string& list) {
  return {"/usr/bin/python3", DM_BENCH_DIR "/batch_peer.py", g_server->Base(), list};
}

void BatchWalk(benchmark::State& state, const std::string& list, TTotals& totals) {
  const std::vector<std::string> args = BatchArgs(list);
  for (auto _ : state)
    if (!RunChild(args, totals, state)) state.SkipWithError("the batch run failed");
  state.counters["pages/s"] = totals.PagesPerSecond();
}

void CurlFloor(benchmark::State& state, int firstId, TTotals& totals) {
  std::vector<std::string> args{"/usr/bin/curl", "-s", "-f", "--noproxy", "*"};
  for (int i = 0; i < kPages; ++i) args.push_back(g_server->Base() + std::to_string(firstId + i));
  for (auto _ : state)
    if (!RunChild(args, totals, state)) state.SkipWithError("curl failed");
  state.counters["pages/s"] = totals.PagesPerSecond();
}

void BM_PythonPeer(benchmark::State& state) {
  const std::vector<std::string> args = PeerArgs(g_list);
  for (auto _ : state)
    if (!RunChild(args, g_peer, state)) state.SkipWithError("the Python peer failed");
  state.counters["pages/s"] = g_peer.PagesPerSecond();
}

void BM_CurlFloor(benchmark::State& state) { CurlFloor(state, 200000, g_curl); }
void BM_BatchWalk(benchmark::State& state) { BatchWalk(state, g_list, g_batch); }
void BM_CurlFloorSmallPages(benchmark::State& state) { CurlFloor(state, TServer::kSmallIds, g_curlSmall); }
void BM_BatchWalkSmallPages(benchmark::State& state) { BatchWalk(state, g_smallList, g_batchSmall); }

BENCHMARK(BM_CurlFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_BatchWalk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_PythonPeer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_CurlFloorSmallPages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_BatchWalkSmallPages)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void PrintRow(const char* name, const TTotals& t) {
  if (t.Runs == 0) {
    std::printf("%-22s no successful run\n", name);
    return;
  }
  std::printf("%-22s %8.0f pages/s  %8.3f ms CPU/page  %7.1f MB peak RSS  %7.1f ms to first request\n", name,
              t.PagesPerSecond(), t.CpuSeconds / t.Pages * 1e3, static_cast<double>(t.PeakRssKb) / 1024.0,
              t.FirstRequestSeconds / t.Runs * 1e3);
}

void PrintPair(bool small, const TTotals& batch, const TTotals& curl, const TTotals* peer) {
  std::printf("\n%d pages of %zu bytes each, on loopback\n", kPages, g_server->PageBytes(small));
  PrintRow("dropminer --list", batch);
  PrintRow("curl, one process", curl);
  if (peer) PrintRow("Python http.client+re", *peer);
  if (curl.PagesPerSecond() > 0)
    std::printf("batch / curl pages/s = %.3f (goal: at least 0.5)\n", batch.PagesPerSecond() / curl.PagesPerSecond());
  if (peer && peer->PagesPerSecond() > 0 && peer->PeakRssKb > 0)
    std::printf(
        "batch / Python pages/s = %.3f (goal: at least 1.25); peak RSS batch / Python = %.2f (goal: at "
        "most 1); first request %.1f ms (goal: at most 25)\n",
        batch.PagesPerSecond() / peer->PagesPerSecond(),
        static_cast<double>(batch.PeakRssKb) / static_cast<double>(peer->PeakRssKb),
        batch.Runs ? batch.FirstRequestSeconds / batch.Runs * 1e3 : 0.0);
}

void PrintSummary() {
  PrintPair(false, g_batch, g_curl, &g_peer);
  // With small pages the getter hands over few pieces a page: what remains is
  // the cost of a page as such.
  PrintPair(true, g_batchSmall, g_curlSmall, nullptr);
}

// The VALUES rows of a script or of the peer's output, each without its
// closing "," or ";" and line end.
std::vector<std::string> RowsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ',' || line.back() == ';')) line.pop_back();
    if (!line.empty() && line.front() == '(') rows.push_back(line);
  }
  return rows;
}

// The peer is a fair one only when it gives the program's rows.
bool PeerGivesTheSameRows(const QTemporaryDir& dir) {
  const std::string ours = dir.filePath("batch.out").toStdString(), theirs = dir.filePath("peer.out").toStdString();
  for (const auto& [args, out] : {std::pair{BatchArgs(g_list), ours}, std::pair{PeerArgs(g_list), theirs}}) {
    pid_t pid = 0;
    int status = 0;
    if (!Spawn(args, out, pid) || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return false;
  }
  const std::vector<std::string> a = RowsOf(ours), b = RowsOf(theirs);
  std::printf("rows: dropminer %zu, Python peer %zu, %s\n", a.size(), b.size(), a == b ? "the same" : "DIFFERENT");
  return !a.empty() && a == b;
}

}  // namespace

int main(int argc, char** argv) {
  TServer server;
  g_server = &server;
  QTemporaryDir dir;
  g_list = dir.filePath("npc-list.txt").toStdString();
  g_smallList = dir.filePath("npc-list-small.txt").toStdString();
  {
    std::ofstream list(g_list, std::ios::binary), small(g_smallList, std::ios::binary);
    for (int i = 0; i < kPages; ++i) {
      list << "/" << 200000 + i << "\r\n";
      small << "/" << TServer::kSmallIds + i << "\r\n";
    }
  }
  if (!PeerGivesTheSameRows(dir)) {
    std::fprintf(stderr, "the Python peer does not give the program's rows\n");
    return 1;
  }
  if (RunBenchmarks(argc, argv) != 0) return 1;
  PrintSummary();
  return 0;
}
