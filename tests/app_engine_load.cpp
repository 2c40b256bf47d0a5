// When the web engine's libraries come into the process: the window is drawn
// before they are loaded and they are loaded right after; a run without a
// window never loads them, nor the fonts and images only a drawn window
// needs. The witness is the process's memory map.
#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "ProgramRun.h"
#include "app_pages.h"

namespace {

std::string MapOf(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str();
}

// True when the engine's core library is mapped into process pid.
bool EngineMapped(pid_t pid) { return MapOf(pid).find("libQt6WebEngineCore") != std::string::npos; }

// What only a window that is drawn needs, each with the paths that show it in
// a process's map: the fonts its captions are measured with (the font files
// and the font configuration's caches), and the image format plugins and MIME
// database that reading the window's icon brings in.
struct TDrawnOnly {
  const char* what;
  std::vector<const char*> witnesses;
};
const TDrawnOnly kDrawnOnly[] = {
    {"font files", {".ttf\n", ".otf\n", ".pfb\n", ".pcf\n", ".pcf.gz\n"}},
    {"font caches", {"/fontconfig/"}},
    {"image format plugins", {"/imageformats/"}},
    {"the MIME database", {"/mime/mime.cache"}},
};

// The names of kDrawnOnly whose witnesses are in the map of process pid.
std::set<std::string> DrawnOnlyMapped(pid_t pid) {
  const std::string map = MapOf(pid);
  std::set<std::string> found;
  for (const TDrawnOnly& d : kDrawnOnly)
    for (const char* witness : d.witnesses)
      if (map.find(witness) != std::string::npos) found.insert(d.what);
  return found;
}

// The desktop's libraries, each with the name its file starts with: a run
// without a window maps none of them.
const char* const kDesktopLibraries[] = {
    "libQt6Gui",    "libQt6Widgets", "libQt6OpenGL", "libQt6WebEngine", "libQt6XcbQpa",  "libX11",      "libxcb",
    "libxkbcommon", "libGL",         "libEGL",       "libOpenGL",       "libfontconfig", "libfreetype", "libharfbuzz"};

// The desktop libraries in the map of process pid.
std::set<std::string> DesktopLibrariesMapped(pid_t pid) {
  const std::string map = MapOf(pid);
  std::set<std::string> found;
  for (const char* name : kDesktopLibraries)
    if (map.find(std::string("/") + name) != std::string::npos) found.insert(name);
  return found;
}

// Records whether the engine was mapped when the window was first drawn.
class TFirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted) {
      painted = true;
      engineAtPaint = EngineMapped(::getpid());
    }
    return QObject::eventFilter(watched, event);
  }
  bool painted = false;
  bool engineAtPaint = true;
};

// This test program does not link the engine itself, so the map shows only
// what the program loaded.
TEST(EngineLoad, WindowIsDrawnFirstAndTheEngineFollows) {
  ASSERT_FALSE(EngineMapped(::getpid()));
  auto schema = MakeSchema("http://127.0.0.1:9/npc/");
  TFirstPaint paint;
  schema->MainForm->Control()->installEventFilter(&paint);
  schema->MainForm->Control()->show();
  ASSERT_TRUE(RunUntil([&] { return paint.painted; }));
  EXPECT_FALSE(paint.engineAtPaint);
  // The witnesses see what a drawn window brings in.
  const std::set<std::string> drawn = DrawnOnlyMapped(::getpid());
  for (const TDrawnOnly& d : kDrawnOnly) EXPECT_EQ(drawn.count(d.what), 1u) << d.what;
  ASSERT_TRUE(RunUntil([&] { return schema->InfoView->View() != nullptr; }));
  EXPECT_TRUE(EngineMapped(::getpid()));
  DisableDispatch();
  schema.reset();
}

// A batch run, looked at while the server answers each of its pages: the
// engine is never in its map, and neither is anything else that only a drawn
// window needs (the widget and GUI libraries, X, GL, fonts), nor the demo's
// page server with its HTTP library. Qt Core and libcurl are.
TEST(EngineLoad, BatchRunLoadsNeitherTheEngineNorWhatADrawnWindowNeeds) {
  std::atomic<pid_t> child{0};
  std::atomic<int> seen{0}, mapped{0}, demo{0}, core{0};
  std::mutex drawnMutex;
  std::set<std::string> drawn, desktop;
  httplib::Server server;
  server.Get(R"(/npc/(\w+))", [&](const httplib::Request& req, httplib::Response& res) {
    ++seen;
    if (child != 0 && EngineMapped(child)) ++mapped;
    if (child != 0 && MapOf(child).find("libcpp-httplib") != std::string::npos) ++demo;
    if (child != 0) {
      const std::set<std::string> found = DrawnOnlyMapped(child);
      const std::set<std::string> libraries = DesktopLibrariesMapped(child);
      const std::string map = MapOf(child);
      if (map.find("/libQt6Core.so") != std::string::npos && map.find("/libcurl") != std::string::npos) ++core;
      const std::lock_guard<std::mutex> lock(drawnMutex);
      drawn.insert(found.begin(), found.end());
      desktop.insert(libraries.begin(), libraries.end());
    }
    res.set_content(NpcPage(req.matches[1]), "text/html");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::yield();

  QTemporaryDir dir;
  QFile list(dir.filePath(QStringLiteral("npc.txt")));
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("/101\n/102\n/103\n");
  list.close();
  QProcess p;
  StartProgram(p, {"--list", list.fileName().toStdString(), "--interval", "0", "--base-url",
                   "http://127.0.0.1:" + std::to_string(port) + "/npc/"});
  ASSERT_TRUE(p.waitForStarted());
  child = static_cast<pid_t>(p.processId());
  const bool finished = p.waitForFinished(60000);
  server.stop();
  serving.join();
  ASSERT_TRUE(finished);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_GE(seen.load(), 3);
  EXPECT_EQ(mapped.load(), 0);
  EXPECT_EQ(drawn, std::set<std::string>{});
  EXPECT_EQ(desktop, std::set<std::string>{});
  EXPECT_EQ(demo.load(), 0);
  // The witness works: the map read is the walking program's.
  EXPECT_EQ(core.load(), seen.load());
}

// The window program, started by dropminer in its own place, maps the
// desktop's libraries, so the witness above would see them.
TEST(EngineLoad, TheWindowIsAProgramOfItsOwnWithTheDesktopsLibraries) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QTemporaryDir home;
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
  env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(DM_DROPMINER), {QStringLiteral("--base-url"), QStringLiteral("http://127.0.0.1:9/npc/")});
  ASSERT_TRUE(p.waitForStarted());
  const auto pid = static_cast<pid_t>(p.processId());
  // The same process: its program is now the window program, and it maps Qt Widgets.
  std::string exe;
  ASSERT_TRUE(RunUntil(
      [&] {
        char path[4096] = {};
        const ssize_t n = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), path, sizeof path - 1);
        exe = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
        return exe.find("/lib/dropminer/dropminer-window") != std::string::npos &&
               DesktopLibrariesMapped(pid).count("libQt6Widgets") == 1;
      },
      20000))
      << exe;
  p.kill();
  p.waitForFinished(10000);
}

}  // namespace
