// The page store: a refresh of 2,000 unchanged pages of 41 KB against a
// loopback server that honours If-None-Match, beside the same walk without a
// store (pages a second and bytes on the wire, on an unpaced loopback and on
// one paced like a real link); an export of 20,000 kept pages beside the
// batch walk of the same pages from the loopback server at --interval 0; and
// the store's size beside the pages' own bytes.
//
// The server is a small HTTP/1.1 one of its own that counts every byte it
// reads and writes. The pages look like real ones to a compressor: besides
// the loot data each carries a table of items, links and numbers that
// differs from page to page.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <QTemporaryDir>

#include "NpcPage.h"
#include "bench_batch.h"
#include "bench_support.h"

namespace {

// Page ids start at 200000 for the refresh list and at 300000 for the export list, so these two
// counts give 200000 to 201999 and 300000 to 319999, and no id is in both lists.
constexpr int kRefreshPages = 2000;
constexpr int kExportPages = 20000;
constexpr size_t kPageBytes = 41 * 1024;
constexpr int kFillers = 64;            // distinct fillers the pages take theirs from
constexpr double kLinkBytesPerS = 8e6;  // the paced link: 64 Mbit/s

// The random() % 24 picks in Filler and the % 24 picks in Page rely on this table having 24
// entries; a change in its length must be made there too.
const char* const kWords[] = {"Rusty",  "Sword",  "Shield", "Guard",  "Torn",  "Cloth", "Ring",    "Amulet",
                              "Potion", "Elixir", "Fire",   "Ice",    "Dark",  "Holy",  "Ancient", "Lost",
                              "Iron",   "Steel",  "Gold",   "Silver", "Blade", "Helm",  "Boots",   "Gloves"};

// A table of items as a real page shows around its data: rows with links,
// levels, prices and percentages, different for every seed.
std::string Filler(unsigned seed, size_t bytes) {
  // The seed alone decides the choices, so within one run of the program the same seed and size
  // give the same table.
  std::mt19937 random(seed);
  std::string text = "<table class=\"listview\">";
  // The size is checked before each row, so the text passes the wanted size by up to one row, and
  // the closing tag comes on top of that.
  while (text.size() < bytes) {
    const unsigned id = 100000 + random() % 900000;
    text += "<tr class=\"r" + std::to_string(random() % 2) + "\"><td><a href=\"/item/" + std::to_string(id) +
            "\" class=\"q" + std::to_string(random() % 6) + "\">" + kWords[random() % 24] + " " +
            kWords[random() % 24] + " of " + kWords[random() % 24] + "</a></td><td>" +
            std::to_string(1 + random() % 80) + "</td><td>" + std::to_string(random() % 100000) + "</td><td>" +
            std::to_string(random() % 100) + "." + std::to_string(random() % 100) + "%</td></tr>\n";
  }
  text += "</table>";
  return text;
}

// Filled in main before the server starts. The connection threads read it through Page without a
// lock, so it must not change after that.
std::vector<std::string> g_fillers;

// Builds the page from the id alone, with nothing random or timed in it. The server's ETag depends
// on this, since the same id must mean the same bytes, and so does BM_Export, which builds the
// pages again to add up their size.
std::string Page(int id) {
  std::vector<TLootItem> loot;
  // The item ids run in twenties: for page 200000, 200000 % 977 is 692, so its items are 113840 to
  // 113859. Pages 977 ids apart list the same item ids. The percentages go from 0.5 to 19.5.
  for (int i = 0; i < 20; ++i)
    loot.push_back({.id = std::to_string(100000 + id % 977 * 20 + i),
                    .pct = std::to_string(i) + ".5",
                    .mia = "1",
                    .mxa = std::to_string(1 + i % 3),
                    .name = std::string(kWords[(id + i) % 24]) + " " + kWords[i % 24],
                    .more = ",\"q\":2,\"lvl\":10"});
  std::string page = NpcPageOf({.title = "NPC " + std::to_string(id),
                                .facts = "<tr><td>Level: " + std::to_string(id % 80) + "</td></tr>",
                                .loot = LootListview(loot),
                                .beforeLoot = g_fillers[id % kFillers]});
  return page;
}

// Answers GET /npc/<id> with Page(id) and the ETag "p<id>", or a bodiless
// 304 when the request names that ETag. Paced, the bytes of each answer go
// out at kLinkBytesPerS.
class TCountingServer {
 public:
  // Binds to port 0 on the loopback address, so the system picks a free port and getsockname reads
  // it back for Base().
  TCountingServer() {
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
    // Started last, when the socket is listening and all the members it uses are constructed.
    acceptor_ = std::thread([this] {
      for (;;) {
        // SOCK_CLOEXEC keeps the connection out of programs started while it is open; an inherited
        // copy would hold it open after Serve has closed its own.
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        std::lock_guard<std::mutex> hold(lock_);
        connections_.emplace_back([this, fd] { Serve(fd); });
      }
    });
  }
  ~TCountingServer() {
    ::shutdown(listen_, SHUT_RDWR);
    // The shutdown above makes the waiting accept4 fail, which ends this thread. Only after the
    // join is connections_ sure to grow no more, so the loop below can go through it without the
    // lock. The listening socket is closed last, when no thread uses its number.
    acceptor_.join();
    // Serve returns when a read gives nothing more, so this waits until the clients have closed
    // their connections.
    for (std::thread& t : connections_) t.join();
    ::close(listen_);
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/npc/"; }
  // Called by Run before each start of the program, so that the counters tell of that run alone.
  void Reset(bool paced) {
    paced_ = paced;
    wire_ = 0;
    notModified_ = 0;
    requests_ = 0;
  }
  long long Wire() const { return wire_; }
  int NotModified() const { return notModified_; }
  int Requests() const { return requests_; }

 private:
  void Serve(int fd) {
    // Without TCP_NODELAY the end of an answer could wait for the client's acknowledgement, and
    // that delay would count as walking time.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Holds what has been read but not yet answered. It lives as long as the connection, so bytes
    // of a following request that came in the same read are kept for the next round.
    std::string in;
    char buf[65536];
    for (;;) {
      size_t end;
      // Reads until the blank line that ends the request head. An end of stream or an error closes
      // the connection and drops a half-received request.
      while ((end = in.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) {
          ::close(fd);
          return;
        }
        wire_ += n;
        in.append(buf, static_cast<size_t>(n));
      }
      const std::string head = in.substr(0, end);
      // The 4 is the length of the blank-line mark. The next request is taken to start right
      // there, which holds for a GET without a body.
      in.erase(0, end + 4);
      ++requests_;
      const size_t slash = head.find("/npc/");
      // The 5 is the length of "/npc/"; atoi stops at the first character that is not a digit. A
      // request without that path is answered as id 0.
      const int id = slash == std::string::npos ? 0 : std::atoi(head.c_str() + slash + 5);
      // The quotes belong to the tag and keep ids apart in the search below: "p12" in quotes is
      // not found inside "p123" in quotes.
      const std::string etag = "\"p" + std::to_string(id) + "\"";
      std::string answer;
      if (head.find("If-None-Match: " + etag) != std::string::npos) {
        ++notModified_;
        // A 304 has no body and ends at the blank line, so it needs no Content-Length and the
        // connection can go on to the next request.
        answer = "HTTP/1.1 304 Not Modified\r\nETag: " + etag + "\r\n\r\n";
      } else {
        const std::string body = Page(id);
        answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nETag: " + etag +
                 "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
      }
      // The whole pause comes before the first byte. A page of 41,984 bytes waits about 5.2 ms,
      // the 46 bytes of a 304 for page 200000 about 6 microseconds. Each connection sleeps on its
      // own.
      if (paced_)
        std::this_thread::sleep_for(std::chrono::duration<double>(static_cast<double>(answer.size()) / kLinkBytesPerS));
      // A write may take only part of the answer, so the loop goes on from where the last one
      // stopped.
      for (size_t at = 0; at < answer.size();) {
        const ssize_t n = ::write(fd, answer.data() + at, answer.size() - at);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
      wire_ += static_cast<long long>(answer.size());
    }
  }

  int listen_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::mutex lock_;
  std::vector<std::thread> connections_;
  // This flag and the counters are atomic because the benchmark's thread sets and reads them while
  // the connection threads use them.
  std::atomic<bool> paced_{false};
  std::atomic<long long> wire_{0};
  std::atomic<int> notModified_{0};
  std::atomic<int> requests_{0};
};

// Both point at locals of main, which sets them before the benchmarks run; Path, Walk and Run need
// them set.
TCountingServer* g_server = nullptr;
QTemporaryDir* g_dir = nullptr;
std::string g_refreshList, g_exportList;

std::string Path(const char* name) { return g_dir->filePath(QString::fromUtf8(name)).toStdString(); }

// The arguments common to all runs, so that compared runs differ only in the store options added
// at the end.
std::vector<std::string> Walk(const std::string& list, const std::vector<std::string>& more) {
  std::vector<std::string> args{DM_DROPMINER, "--list",         list,     "--interval", "0",
                                "--base-url", g_server->Base(), "--quiet"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

struct TFigure {
  double Seconds = 0;
  long long Wire = 0;
  int Pages = 0;
  int NotModified = 0;
  bool Ok = false;
  double PagesPerSecond() const { return Seconds > 0 ? Pages / Seconds : 0; }
};

// One run of the program against the server; its time and what went over the wire.
TFigure Run(const std::vector<std::string>& args, int pages, bool paced) {
  g_server->Reset(paced);
  const TChildRun run = RunQuiet(args);
  TFigure f;
  f.Seconds = run.Seconds;
  f.Wire = g_server->Wire();
  // The caller's count of listed pages, not the server's count of requests; pages a second rest on
  // it.
  f.Pages = pages;
  f.NotModified = g_server->NotModified();
  f.Ok = run.Ok;
  return f;
}

TFigure g_plain[2], g_refresh[2], g_exportWalk, g_exportFill, g_export;
long long g_storeBytes = 0, g_pageBytes = 0;

// Reports the child program's own time as the iteration's time, as UseManualTime requires. A
// failed run leaves the summary's figure as it was, at zero if nothing succeeded before.
void Keep(benchmark::State& state, TFigure& into, const TFigure& f) {
  state.SetIterationTime(f.Seconds);
  if (!f.Ok) {
    state.SkipWithError("the run failed");
    return;
  }
  into = f;
  state.counters["pages/s"] = f.PagesPerSecond();
  state.counters["wire MB"] = static_cast<double>(f.Wire) / 1e6;
}

// The walk without a store, then the refresh of a store that one walk filled.
void BM_WalkWithoutStore(benchmark::State& state) {
  // The benchmark's argument, 0 or 1, selects the pacing and is also the index into g_plain and,
  // in the refresh, g_refresh.
  const bool paced = state.range(0) != 0;
  for (auto _ : state) Keep(state, g_plain[paced], Run(Walk(g_refreshList, {}), kRefreshPages, paced));
}

void BM_RefreshUnchanged(benchmark::State& state) {
  const bool paced = state.range(0) != 0;
  // Each pacing has a store of its own, filled by its own walk. That walk is outside the timed
  // loop and unpaced even when the refresh is paced.
  const std::string store = Path(paced ? "refresh-paced.store" : "refresh.store");
  if (!Run(Walk(g_refreshList, {"--store", store}), kRefreshPages, false).Ok) {
    state.SkipWithError("the walk into the store failed");
    return;
  }
  for (auto _ : state) {
    const TFigure f = Run(Walk(g_refreshList, {"--store", store}), kRefreshPages, paced);
    Keep(state, g_refresh[paced], f);
    // A page sent in full would mean the run was not a refresh of unchanged pages, so anything but
    // 2,000 answers of 304 marks the benchmark as failed.
    if (f.NotModified != kRefreshPages) state.SkipWithError("not every page came as a 304");
  }
}

void BM_ExportWalkFloor(benchmark::State& state) {
  for (auto _ : state) Keep(state, g_exportWalk, Run(Walk(g_exportList, {}), kExportPages, false));
}

void BM_Export(benchmark::State& state) {
  const std::string store = Path("export.store");
  const TFigure fill = Run(Walk(g_exportList, {"--store", store}), kExportPages, false);
  if (!fill.Ok) {
    state.SkipWithError("the walk into the store failed");
    return;
  }
  // The filling walk is not this benchmark's time, but the summary shows it beside the walk
  // without a store.
  g_exportFill = fill;
  struct stat st {};
  // Measured after the filling walk and before the export. A "-wal" file beside the store counts
  // as part of it; a name that does not exist adds nothing.
  g_storeBytes = 0;
  for (const char* suffix : {"", "-wal"})
    if (::stat((store + suffix).c_str(), &st) == 0) g_storeBytes += st.st_size;
  g_pageBytes = 0;
  // Builds the same pages the server sent, ids 300000 to 319999, to get their uncompressed size
  // without headers.
  for (int i = 0; i < kExportPages; ++i) g_pageBytes += static_cast<long long>(Page(300000 + i).size());
  for (auto _ : state)
    Keep(state, g_export, Run(Walk(g_exportList, {"--store", store, "--export"}), kExportPages, false));
}

// One iteration is a whole walk of the list, so each is run once.
BENCHMARK(BM_WalkWithoutStore)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_RefreshUnchanged)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ExportWalkFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Benchmarks that failed or were not run leave zeros here, and the ratios are printed only where
// their divisor is above zero.
void PrintSummary() {
  for (const int paced : {0, 1}) {
    const TFigure& plain = g_plain[paced];
    const TFigure& refresh = g_refresh[paced];
    std::printf("\nrefresh of %d unchanged pages, %s\n", kRefreshPages,
                paced ? "each answer paced at 8 MB/s (a 64 Mbit/s link)" : "on unpaced loopback");
    std::printf("  without the store  %8.0f pages/s  %9.2f MB on the wire\n", plain.PagesPerSecond(),
                static_cast<double>(plain.Wire) / 1e6);
    std::printf("  with the store     %8.0f pages/s  %9.2f MB on the wire  (%d answers were 304)\n",
                refresh.PagesPerSecond(), static_cast<double>(refresh.Wire) / 1e6, refresh.NotModified);
    if (plain.PagesPerSecond() > 0 && plain.Wire > 0)
      std::printf("  store / plain pages/s = %.2f (goal: at least 3); bytes on the wire %.2f %% (goal: at most 5 %%)\n",
                  refresh.PagesPerSecond() / plain.PagesPerSecond(),
                  100.0 * static_cast<double>(refresh.Wire) / static_cast<double>(plain.Wire));
  }
  std::printf("\nexport of %d kept pages\n", kExportPages);
  std::printf("  batch walk, loopback, --interval 0  %8.0f pages/s\n", g_exportWalk.PagesPerSecond());
  std::printf("  the same walk into the store        %8.0f pages/s\n", g_exportFill.PagesPerSecond());
  std::printf("  export from the store                %8.0f pages/s\n", g_export.PagesPerSecond());
  if (g_exportWalk.PagesPerSecond() > 0)
    std::printf("  export / walk pages/s = %.2f (goal: at least 1)\n",
                g_export.PagesPerSecond() / g_exportWalk.PagesPerSecond());
  if (g_pageBytes > 0)
    std::printf("\nstore %.1f MB for %.1f MB of pages: %.1f %% (goal: at most 35 %%)\n",
                static_cast<double>(g_storeBytes) / 1e6, static_cast<double>(g_pageBytes) / 1e6,
                100.0 * static_cast<double>(g_storeBytes) / static_cast<double>(g_pageBytes));
}

}  // namespace

int main(int argc, char** argv) {
  // This page has no loot rows, facts or filler, so a further 2000 bytes are set aside before the
  // rest of the 41 KB goes to the filler. The size is therefore approximate, and main prints that
  // of a real page.
  const size_t pageWithoutFiller = NpcPageOf({.title = "NPC 100000", .loot = LootListview({})}).size() + 2000;
  for (int i = 0; i < kFillers; ++i)
    g_fillers.push_back(Filler(static_cast<unsigned>(i + 1), kPageBytes - pageWithoutFiller));
  TCountingServer server;
  g_server = &server;
  QTemporaryDir dir;
  g_dir = &dir;
  g_refreshList = Path("refresh.txt");
  g_exportList = Path("export.txt");
  {
    // The inner block closes both files, and so writes them out in full, before a benchmark starts
    // the program that reads them.
    std::ofstream refresh(g_refreshList, std::ios::binary), exported(g_exportList, std::ios::binary);
    for (int i = 0; i < kRefreshPages; ++i) refresh << "/" << 200000 + i << "\n";
    for (int i = 0; i < kExportPages; ++i) exported << "/" << 300000 + i << "\n";
  }
  std::printf("pages of about %zu bytes\n", Page(200000).size());
  // A failed benchmark run ends here without the summary.
  if (RunBenchmarks(argc, argv) != 0) return 1;
  PrintSummary();
  return 0;
}
