// The web view over Qt WebEngine: loading texts, the events it reports, the
// vetoes of NavigateCheck and NewWindowCheck, and the locked-down view.
// Events come from the engine asynchronously; the waits below are generous
// and only wait, they never judge how long something took.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QHostAddress>
#include <QMouseEvent>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include "Share.h"
#include "TextRecorder.h"
#include "hiWebBrowser.h"
#include "loop_wait.h"

namespace {

constexpr int kPatience = 30000;  // ms to wait for the engine before giving up
constexpr int kSettle = 1500;     // ms to let something that must not happen show up

// A variable point that records what it is asked with and gives a fixed answer.
struct TAnswer {
  TData value;
  std::vector<std::string> asked;
  void varAnswer(TData& d, uint16_t) {
    asked.push_back(ValueToString(d));
    CopyValue(d, value);
  }
};

// A small web server on 127.0.0.1, served by the test's own event loop, that
// counts the requests for each path and answers each with a page titled by
// the path. It never answers "held", and a page whose path begins with "slow"
// shows an image from there, so that page stays loading.
class TTestServer {
 public:
  TTestServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + "/" + path;
  }
  int Hits(const std::string& path) { return hits_[path]; }

 private:
  void Answer(QTcpSocket* socket) {
    QByteArray& head = heads_[socket];
    head += socket->readAll();
    if (!head.contains("\r\n\r\n")) return;
    const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
    heads_.erase(socket);
    const std::string path = words.size() > 1 ? words[1].mid(1).toStdString() : std::string();
    ++hits_[path];
    if (path == "held") return;
    const std::string image = path.rfind("slow", 0) == 0 ? "<img src='/held'>" : "";
    const std::string body = "<html><head><title>" + path + "</title></head><body>page" + image + "</body></html>";
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    socket->write(reply.data(), static_cast<qint64>(reply.size()));
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  std::map<QTcpSocket*, QByteArray> heads_;
  std::map<std::string, int> hits_;
};

// A page whose whole area is one link.
std::string LinkPage(const std::string& title, const std::string& href, const std::string& target = {}) {
  return "<html><head><title>" + title + "</title></head><body style='margin:0'><a href='" + href + "'" +
         (target.empty() ? "" : " target='" + target + "'") +
         " style='display:block;width:100%;height:400px'>link</a></body></html>";
}

std::string ToHtml(QWebEnginePage* page) {
  std::optional<QString> html;
  page->toHtml([&](const QString& h) { html = h; });
  if (!RunUntil([&] { return html.has_value(); }, kPatience)) return "<no answer>";
  return html->toStdString();
}

class WebBrowser : public testing::Test {
 protected:
  void SetUp() override {
    EnableDispatch();
    form_.resize(400, 400);
    form_.show();
    web_ = std::make_unique<THIWebBrowser>(&form_);
    web_->Left = 0;
    web_->Top = 0;
    web_->Width = 400;
    web_->Height = 400;
    web_->Silent = 1;
    web_->onTitle = titles_.Point();
    web_->onLocation = locations_.Point();
    web_->onStatusText = status_.Point();
    web_->onProgress = progress_.Point();
    web_->Init();
  }
  void TearDown() override {
    web_.reset();
    DisableDispatch();
  }

  void Load(const std::string& text) {
    TData d;
    MakeString(d, text);
    web_->doLoadText(d, 4);
  }
  bool WaitTitle(const std::string& title) {
    return RunUntil([&] { return titles_.Has(title); }, kPatience);
  }
  QWidget* RenderWidget() { return web_->View()->focusProxy(); }
  void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
    const QPointF pos(40, 40);
    QMouseEvent event(type, pos, RenderWidget()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(RenderWidget(), &event);
  }
  void Hover() { Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton); }
  // The engine reports the link under the mouse once the document takes
  // input (a mouse move that comes earlier is replayed by the engine when the
  // document is ready; a click is not). So the mouse rests on the link until
  // the engine reports it, and only then clicks; false when it never does.
  bool ClickLink(const std::string& href) {
    Hover();
    if (!RunUntil([&] { return status_.Has(href); }, kPatience)) return false;
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    return true;
  }

  QWidget form_;
  std::unique_ptr<THIWebBrowser> web_;
  TTextRecorder titles_, locations_, status_, progress_;
  TTestServer server_;
};

TEST_F(WebBrowser, FirstLoadOpensBlankDocumentThenShowsText) {
  TAnswer check;
  MakeInteger(check.value, 0);
  web_->dataNavigateCheck = Link<&TAnswer::varAnswer>(&check);

  // The view is made later; the text waits for it.
  EXPECT_EQ(web_->View(), nullptr);
  Load("<html><head><title>first</title></head><body>one</body></html>");
  ASSERT_TRUE(WaitTitle("first"));
  EXPECT_EQ(check.asked, std::vector<std::string>{"about:blank"});
  EXPECT_TRUE(locations_.Has("about:blank"));
  EXPECT_TRUE(RunUntil([&] { return progress_.Has("100"); }, kPatience));

  // A second text replaces the first; loading a text is no navigation.
  progress_.texts.clear();
  Load("<html><head><title>second</title></head><body>two</body></html>");
  ASSERT_TRUE(WaitTitle("second"));
  ASSERT_TRUE(RunUntil([&] { return progress_.Has("100"); }, kPatience));
  const std::string html = ToHtml(web_->View()->page());
  EXPECT_NE(html.find("two"), std::string::npos) << html;
  EXPECT_EQ(html.find("one"), std::string::npos) << html;
  EXPECT_EQ(check.asked.size(), 1u);
  EXPECT_EQ(locations_.texts, std::vector<std::string>{"about:blank"});
}

TEST_F(WebBrowser, EmptyTextGivesEmptyDocument) {
  Load("<html><head><title>full</title></head><body>something</body></html>");
  ASSERT_TRUE(WaitTitle("full"));
  titles_.texts.clear();
  Load("");
  ASSERT_TRUE(RunUntil([&] { return !titles_.texts.empty(); }, kPatience));
  RunFor(kSettle);
  std::optional<QString> text;
  web_->View()->page()->toPlainText([&](const QString& t) { text = t; });
  ASSERT_TRUE(RunUntil([&] { return text.has_value(); }, kPatience));
  EXPECT_EQ(text->toStdString(), "");
}

// Page after page is shown by the one renderer that showed the first. The
// page names its renderer: a count of the engine's processes would also meet
// the renderer of an earlier test's view, which may still be ending.
TEST_F(WebBrowser, TextsShareOneRenderer) {
  std::set<qint64> seen;
  for (int i = 0; i < 4; ++i) {
    const std::string title = "page" + std::to_string(i);
    Load("<html><head><title>" + title + "</title></head><body>text " + title + "</body></html>");
    ASSERT_TRUE(WaitTitle(title));
    const qint64 renderer = web_->View()->page()->renderProcessPid();
    EXPECT_GT(renderer, 0) << title;
    seen.insert(renderer);
  }
  EXPECT_EQ(seen.size(), 1u);
}

// A hidden view is never drawn; a text handed to it still makes it and shows.
TEST_F(WebBrowser, HiddenViewStillShowsText) {
  web_->Control()->hide();
  Load("<html><head><title>hidden</title></head></html>");
  EXPECT_TRUE(WaitTitle("hidden"));
}

TEST_F(WebBrowser, RefusedBlankDocumentLoadsNothing) {
  TAnswer check;
  MakeInteger(check.value, 1);
  web_->dataNavigateCheck = Link<&TAnswer::varAnswer>(&check);
  Load("<html><head><title>refused</title></head></html>");
  ASSERT_TRUE(RunUntil([&] { return !check.asked.empty(); }, kPatience));
  EXPECT_EQ(check.asked.front(), "about:blank");
  RunFor(kSettle);
  EXPECT_FALSE(titles_.Has("refused"));

  // Once the empty document is allowed, texts show again.
  MakeInteger(check.value, 0);
  Load("<html><head><title>allowed</title></head></html>");
  EXPECT_TRUE(WaitTitle("allowed"));
  EXPECT_FALSE(titles_.Has("refused"));
}

// A load that another overtakes before it has finished: the engine reports no
// start for the second one, and what is reported when it finishes is decided
// by the address that finished.
TEST_F(WebBrowser, PageThatOvertakesALoadingTextIsReported) {
  web_->URL = server_.Url("start");
  Load("<html><head><title>loading</title></head><body><img src='" + server_.Url("held") + "'></body></html>");
  ASSERT_TRUE(WaitTitle("loading"));
  ASSERT_TRUE(RunUntil([&] { return server_.Hits("held") > 0; }, kPatience));  // still loading
  RunStartup();
  EXPECT_TRUE(WaitTitle("start"));
  ASSERT_TRUE(RunUntil([&] { return locations_.Has(server_.Url("start")); }, kPatience));
  EXPECT_EQ(locations_.texts, (std::vector<std::string>{"about:blank", server_.Url("start")}));
}

TEST_F(WebBrowser, TextThatOvertakesALoadingPageIsNoLocation) {
  Load("<html><head><title>first</title></head></html>");
  ASSERT_TRUE(WaitTitle("first"));
  ASSERT_TRUE(RunUntil([&] { return !web_->View()->page()->isLoading(); }, kPatience));
  web_->URL = server_.Url("slow");
  RunStartup();
  ASSERT_TRUE(WaitTitle("slow"));
  ASSERT_TRUE(RunUntil([&] { return server_.Hits("held") > 0; }, kPatience));  // still loading
  Load("<html><head><title>second</title></head></html>");
  ASSERT_TRUE(WaitTitle("second"));
  ASSERT_TRUE(RunUntil([&] { return !web_->View()->page()->isLoading(); }, kPatience));
  RunFor(kSettle);
  EXPECT_EQ(locations_.texts, std::vector<std::string>{"about:blank"});
}

// ---------------------------------------------------------------- NavigateCheck

struct VetoCase {
  const char* name;
  std::function<void(TData&)> answer;  // empty: NavigateCheck unlinked
  bool cancels;
};

class WebBrowserVeto : public WebBrowser, public testing::WithParamInterface<VetoCase> {};

TEST_P(WebBrowserVeto, LinkNavigation) {
  const VetoCase& c = GetParam();
  TAnswer check;
  Load(LinkPage("links", server_.Url("next")));
  ASSERT_TRUE(WaitTitle("links"));
  if (c.answer) {
    c.answer(check.value);
    web_->dataNavigateCheck = Link<&TAnswer::varAnswer>(&check);
  }
  const std::string target = server_.Url("next");
  ASSERT_TRUE(ClickLink(target));
  ASSERT_TRUE(RunUntil([&] { return c.answer ? !check.asked.empty() : locations_.Has(target); }, kPatience));
  if (c.answer) {
    EXPECT_EQ(check.asked.front(), target);
  }
  if (c.cancels) {
    RunFor(kSettle);
    EXPECT_EQ(server_.Hits("next"), 0);
    EXPECT_FALSE(locations_.Has(target));
  } else {
    ASSERT_TRUE(RunUntil([&] { return locations_.Has(target); }, kPatience));
    EXPECT_GE(server_.Hits("next"), 1);
    EXPECT_TRUE(WaitTitle("next"));
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, WebBrowserVeto,
                         testing::Values(VetoCase{"Integer1", [](TData& d) { MakeInteger(d, 1); }, true},
                                         VetoCase{"String1", [](TData& d) { MakeString(d, "1"); }, true},
                                         VetoCase{"Real1", [](TData& d) { MakeReal(d, 1.0); }, true},
                                         VetoCase{"Integer2", [](TData& d) { MakeInteger(d, 2); }, false},
                                         VetoCase{"Null", [](TData& d) { MakeNull(d); }, false},
                                         VetoCase{"Unlinked", nullptr, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- a first text and a later one
//
// A first text opens a document of its own; a later one, while the view
// shows a text and loads nothing, is put into that document. Both must hold
// to the same rules.

struct RouteCase {
  const char* name;
  bool later;  // a text is shown before the one under test
};

class WebBrowserText : public WebBrowser, public testing::WithParamInterface<RouteCase> {
 protected:
  // Shows a text first when the case asks for it, and waits until it is in
  // and nothing loads any more.
  void Prepare() {
    if (!GetParam().later) return;
    Load("<html><head><title>before</title></head><body>shown before</body></html>");
    ASSERT_TRUE(WaitTitle("before"));
    ASSERT_TRUE(WaitQuiet());
    shownBefore_ = web_->View()->page()->url();
    titles_.texts.clear();
    progress_.texts.clear();
  }
  // A later text went into the document shown before it.
  void ExpectSameDocument() {
    if (GetParam().later) {
      EXPECT_EQ(web_->View()->page()->url(), shownBefore_);
    }
  }
  bool WaitQuiet() {
    return RunUntil([&] { return progress_.Has("100") && !web_->View()->page()->isLoading(); }, kPatience);
  }

  QUrl shownBefore_;
};

TEST_P(WebBrowserText, TextsInWindows1251AreDecodedAsSuch) {
  Prepare();
  // "Тест" and "Жук" in Windows-1251
  Load("<html><head><title>\xD2\xE5\xF1\xF2</title></head><body>\xC6\xF3\xEA</body></html>");
  EXPECT_TRUE(WaitTitle("\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82"));
  EXPECT_NE(ToHtml(web_->View()->page()).find("\xD0\x96\xD1\x83\xD0\xBA"), std::string::npos);
  ExpectSameDocument();
}

// Texts beyond what fits in one data address are still shown, whole.
TEST_P(WebBrowserText, LargeTextIsShown) {
  Prepare();
  Load("<html><head><title>large</title></head><body>" + std::string(3 * 1024 * 1024, 'x') + "end</body></html>");
  ASSERT_TRUE(WaitTitle("large"));
  ASSERT_TRUE(WaitQuiet());
  std::optional<QString> text;
  web_->View()->page()->toPlainText([&](const QString& t) { text = t; });
  ASSERT_TRUE(RunUntil([&] { return text.has_value(); }, kPatience));
  EXPECT_EQ(text->size(), 3 * 1024 * 1024 + 3) << web_->View()->page()->url().toString().toStdString();
  EXPECT_TRUE(text->endsWith(QStringLiteral("xend")));
  ExpectSameDocument();
}

// Of two texts handed over before the first is in, the second is shown, and
// the first is never reported.
TEST_P(WebBrowserText, OfTwoTextsInARowTheLastWins) {
  Prepare();
  Load("<html><head><title>overtaken</title></head><body>one</body></html>");
  Load("<html><head><title>last</title></head><body>two</body></html>");
  ASSERT_TRUE(WaitTitle("last"));
  ASSERT_TRUE(WaitQuiet());
  RunFor(kSettle);
  const std::string html = ToHtml(web_->View()->page());
  EXPECT_NE(html.find("two"), std::string::npos) << html;
  EXPECT_EQ(html.find("one"), std::string::npos) << html;
  EXPECT_FALSE(titles_.Has("overtaken"));
  EXPECT_EQ(titles_.texts.back(), "last");
  ExpectSameDocument();
}

struct RefreshCase {
  const char* name;
  bool later;
  int answer;  // NavigateCheck's answer
};

class WebBrowserRefresh : public WebBrowser, public testing::WithParamInterface<RefreshCase> {};

// A refresh in a text is a navigation like any other: NavigateCheck is asked
// and its veto holds.
TEST_P(WebBrowserRefresh, RefreshInTextIsChecked) {
  const RefreshCase& c = GetParam();
  const std::string target = server_.Url("refresh");
  // Answers for the refresh's target only; the empty document is let through.
  struct TTargetCheck {
    std::string target;
    int answer;
    std::vector<std::string> asked;
    void varAnswer(TData& d, uint16_t) {
      asked.push_back(ValueToString(d));
      MakeInteger(d, asked.back() == target ? answer : 0);
    }
  } check{target, c.answer, {}};
  web_->dataNavigateCheck = Link<&TTargetCheck::varAnswer>(&check);
  if (c.later) {
    Load("<html><head><title>before</title></head></html>");
    ASSERT_TRUE(WaitTitle("before"));
    ASSERT_TRUE(RunUntil([&] { return progress_.Has("100") && !web_->View()->page()->isLoading(); }, kPatience));
  }
  Load("<html><head><meta http-equiv='refresh' content='0;url=" + target + "'><title>refreshing</title></head></html>");
  ASSERT_TRUE(WaitTitle("refreshing"));
  ASSERT_TRUE(RunUntil([&] { return std::count(check.asked.begin(), check.asked.end(), target) > 0; }, kPatience));
  if (c.answer == 1) {
    RunFor(kSettle);
    EXPECT_EQ(server_.Hits("refresh"), 0);
    EXPECT_FALSE(locations_.Has(target));
  } else {
    EXPECT_TRUE(RunUntil([&] { return locations_.Has(target); }, kPatience));
    EXPECT_TRUE(WaitTitle("refresh"));
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, WebBrowserRefresh,
                         testing::Values(RefreshCase{"FirstVetoed", false, 1}, RefreshCase{"FirstAllowed", false, 0},
                                         RefreshCase{"LaterVetoed", true, 1}, RefreshCase{"LaterAllowed", true, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_P(WebBrowserText, ScriptInTextDoesNotRun) {
  Prepare();
  Load(
      "<html><head><title>static</title>"
      "<script>document.title='ran'; location.href='" +
      server_.Url("script") +
      "';</script>"
      "</head><body><img src='x' onerror=\"document.title='ran'\">"
      "<svg onload=\"document.title='ran'\"></svg>"
      "<iframe srcdoc=\"<script>new Image().src='" +
      server_.Url("script") + "';</script>\"></iframe></body></html>");
  ASSERT_TRUE(WaitTitle("static"));
  RunFor(kSettle);
  EXPECT_FALSE(titles_.Has("ran"));
  EXPECT_EQ(server_.Hits("script"), 0);
  ExpectSameDocument();
}

// Local files the text points at stay out of reach: a link is not followed, a
// frame and a style sheet are not loaded (either would ask the server for a
// "leak" page if it were).
TEST_P(WebBrowserText, ShownTextCannotReachLocalFiles) {
  Prepare();
  const std::string dir = testing::TempDir();
  const auto put = [](const std::string& path, const std::string& text) {
    if (FILE* f = std::fopen(path.c_str(), "w")) {
      std::fputs(text.c_str(), f);
      std::fclose(f);
    }
  };
  const std::string page = dir + "webbrowser_local.html";
  const std::string frame = dir + "webbrowser_frame.html";
  const std::string sheet = dir + "webbrowser_style.css";
  put(page, "<html><head><title>local</title></head></html>");
  put(frame, "<html><head><meta http-equiv='refresh' content='0;url=" + server_.Url("frameleak") + "'></head></html>");
  put(sheet, "body { background: url('" + server_.Url("cssleak") + "'); }");

  Load("<html><head><title>links</title><link rel='stylesheet' href='file://" + sheet +
       "'></head><body style='margin:0'><a href='file://" + page +
       "' style='display:block;width:100%;height:200px'>link</a><iframe src='file://" + frame +
       "'></iframe><img src='" + server_.Url("sentinel") + "'></body></html>");
  ASSERT_TRUE(WaitTitle("links"));
  ASSERT_TRUE(RunUntil([&] { return server_.Hits("sentinel") > 0; }, kPatience));
  ASSERT_TRUE(ClickLink("file://" + page));
  RunFor(kSettle);
  EXPECT_FALSE(titles_.Has("local"));
  EXPECT_NE(web_->View()->page()->url().scheme().toStdString(), "file");
  EXPECT_EQ(server_.Hits("frameleak"), 0);
  EXPECT_EQ(server_.Hits("cssleak"), 0);
  ExpectSameDocument();
  for (const std::string& path : {page, frame, sheet}) std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Routes, WebBrowserText,
                         testing::Values(RouteCase{"FirstText", false}, RouteCase{"LaterText", true}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- later texts

// Everything the view reports, in the order it comes.
struct TEventLog {
  std::vector<std::string> events;
  void doTitle(TData& d, uint16_t) { events.push_back("title " + ValueToString(d)); }
  void doProgress(TData& d, uint16_t) { events.push_back("progress " + ValueToString(d)); }
  void doLocation(TData& d, uint16_t) { events.push_back("location " + ValueToString(d)); }
  bool Ends(const std::string& event) const { return !events.empty() && events.back() == event; }
  bool Has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
};

class WebBrowserLater : public WebBrowser {
 protected:
  void SetUp() override {
    WebBrowser::SetUp();
    web_->onTitle = Link<&TEventLog::doTitle>(&log_);
    web_->onProgress = Link<&TEventLog::doProgress>(&log_);
    web_->onLocation = Link<&TEventLog::doLocation>(&log_);
  }
  // Shows text and waits until it is in and nothing loads. (The first text
  // comes after the empty document, whose progress ends in 100 too.)
  bool Show(const std::string& text) {
    log_.events.clear();
    Load(text);
    return RunUntil(
        [&] {
          const QWebEnginePage* page = web_->View() ? web_->View()->page() : nullptr;
          return log_.Ends("progress 100") && page && !page->isLoading() &&
                 page->url().scheme() == QLatin1String("dmtext");
        },
        kPatience);
  }
  std::string Html() { return ToHtml(web_->View()->page()); }

  TEventLog log_;
};

// A later text goes into the document already shown and reports what a text
// that opened a document of its own reports, in the same order, and no
// location.
TEST_F(WebBrowserLater, LaterTextReportsWhatAFirstTextDoes) {
  ASSERT_TRUE(Show("<html><head><title>first</title></head><body>one</body></html>"));
  const std::vector<std::string> firstTail(log_.events.end() - 4, log_.events.end());
  EXPECT_EQ(firstTail, (std::vector<std::string>{"progress 0", "title ", "title first", "progress 100"}));
  const QUrl shown = web_->View()->page()->url();

  ASSERT_TRUE(Show("<html><head><title>second</title></head><body>two</body></html>"));
  RunFor(kSettle);  // nothing more comes
  EXPECT_EQ(log_.events, (std::vector<std::string>{"progress 0", "title ", "title second", "progress 100"}));
  EXPECT_EQ(web_->View()->page()->url(), shown);
  const std::string html = Html();
  EXPECT_NE(html.find("two"), std::string::npos) << html;
  EXPECT_EQ(html.find("one"), std::string::npos) << html;
}

// The document's address serves the text it shows now.
TEST_F(WebBrowserLater, ReloadShowsTheLatestText) {
  ASSERT_TRUE(Show("<html><head><title>first</title></head><body>one</body></html>"));
  ASSERT_TRUE(Show("<html><head><title>second</title></head><body>two</body></html>"));
  std::optional<bool> reloaded;
  QObject::connect(web_->View()->page(), &QWebEnginePage::loadFinished, [&](bool ok) { reloaded = ok; });
  web_->View()->page()->triggerAction(QWebEnginePage::Reload);
  ASSERT_TRUE(RunUntil([&] { return reloaded.has_value(); }, kPatience));
  EXPECT_TRUE(*reloaded);
  const std::string html = Html();
  EXPECT_NE(html.find("two"), std::string::npos) << html;
  EXPECT_EQ(html.find("one"), std::string::npos) << html;
}

TEST_F(WebBrowserLater, LaterTextIsShownFromTheTop) {
  const std::string tall = "<div style='height:5000px'>tall</div>";
  ASSERT_TRUE(Show("<html><head><title>first</title></head><body>" + tall + "</body></html>"));
  const auto scrollY = [&] {
    std::optional<int> y;
    web_->View()->page()->runJavaScript(QStringLiteral("window.scrollY"), QWebEngineScript::ApplicationWorld,
                                        [&](const QVariant& v) { y = v.toInt(); });
    return RunUntil([&] { return y.has_value(); }, kPatience) ? *y : -1;
  };
  bool scrolled = false;
  web_->View()->page()->runJavaScript(QStringLiteral("window.scrollTo(0, 2000)"), QWebEngineScript::ApplicationWorld,
                                      [&](const QVariant&) { scrolled = true; });
  ASSERT_TRUE(RunUntil([&] { return scrolled; }, kPatience));
  ASSERT_GT(scrollY(), 0);
  ASSERT_TRUE(Show("<html><head><title>second</title></head><body>" + tall + "</body></html>"));
  EXPECT_EQ(scrollY(), 0);
}

struct TitleCase {
  const char* name;
  std::string head;   // the later text's head
  std::string title;  // the title it reports after the empty one; empty: none
};

class WebBrowserLaterTitle : public WebBrowserLater, public testing::WithParamInterface<TitleCase> {};

// A text reports an empty title, then its own title when it has one; the
// view's own address for its texts is never a title.
TEST_P(WebBrowserLaterTitle, TitleOfALaterText) {
  const TitleCase& c = GetParam();
  ASSERT_TRUE(Show("<html><head><title>same</title></head><body>one</body></html>"));
  ASSERT_TRUE(Show("<html><head>" + c.head + "</head><body>two</body></html>"));
  std::vector<std::string> expected{"progress 0", "title "};
  if (!c.title.empty()) expected.push_back("title " + c.title);
  expected.push_back("progress 100");
  EXPECT_EQ(log_.events, expected);
  EXPECT_FALSE(log_.Has("title " + web_->View()->page()->url().toString().toStdString()));
}

INSTANTIATE_TEST_SUITE_P(Titles, WebBrowserLaterTitle,
                         testing::Values(TitleCase{"Titled", "<title>other</title>", "other"},
                                         TitleCase{"SameTitleAgain", "<title>same</title>", "same"},
                                         TitleCase{"Untitled", "", ""}, TitleCase{"EmptyTitle", "<title></title>", ""},
                                         TitleCase{"Utf8Title", "<title>\xD0\x96\xD1\x83\xD0\xBA</title>",
                                                   "\xD0\x96\xD1\x83\xD0\xBA"}),
                         [](const auto& p) { return std::string(p.param.name); });

// A text that comes while a link's page is on its way replaces it: it opens a
// document of its own, and the page that never came is no location.
TEST_F(WebBrowserLater, TextWhileALinkNavigationLoads) {
  ASSERT_TRUE(Show(LinkPage("links", server_.Url("held"))));
  ASSERT_TRUE(ClickLink(server_.Url("held")));
  ASSERT_TRUE(RunUntil([&] { return server_.Hits("held") > 0; }, kPatience));
  ASSERT_TRUE(web_->View()->page()->isLoading());
  ASSERT_TRUE(Show("<html><head><title>meanwhile</title></head><body>text</body></html>"));
  RunFor(kSettle);
  EXPECT_TRUE(log_.Has("title meanwhile"));
  EXPECT_EQ(web_->View()->page()->url().scheme().toStdString(), "dmtext");
  EXPECT_NE(Html().find("text"), std::string::npos);
  EXPECT_FALSE(log_.Has("location " + server_.Url("held")));
}

// After a web page the next text opens a document of its own again, and the
// text after it goes into that one.
TEST_F(WebBrowserLater, TextAfterAWebPage) {
  ASSERT_TRUE(Show(LinkPage("links", server_.Url("next"))));
  ASSERT_TRUE(ClickLink(server_.Url("next")));
  ASSERT_TRUE(
      RunUntil([&] { return log_.Has("location " + server_.Url("next")) && log_.Has("title next"); }, kPatience));
  ASSERT_TRUE(RunUntil([&] { return !web_->View()->page()->isLoading(); }, kPatience));

  ASSERT_TRUE(Show("<html><head><title>after</title></head><body>after the page</body></html>"));
  EXPECT_EQ(web_->View()->page()->url().scheme().toStdString(), "dmtext");
  EXPECT_NE(Html().find("after the page"), std::string::npos);
  const QUrl shown = web_->View()->page()->url();
  ASSERT_TRUE(Show("<html><head><title>then</title></head><body>and then</body></html>"));
  EXPECT_EQ(web_->View()->page()->url(), shown);
  EXPECT_NE(Html().find("and then"), std::string::npos);
  EXPECT_EQ(std::count_if(log_.events.begin(), log_.events.end(),
                          [](const std::string& e) { return e.rfind("location ", 0) == 0; }),
            0);
}

// A component that goes while a later text is on its way into the document
// hears nothing more of it.
TEST_F(WebBrowserLater, ComponentGoneWhileATextGoesIn) {
  ASSERT_TRUE(Show("<html><head><title>first</title></head><body>one</body></html>"));
  log_.events.clear();
  Load("<html><head><title>second</title></head><body>two</body></html>");
  web_.reset();
  RunFor(kSettle);
  EXPECT_EQ(log_.events, std::vector<std::string>{});
}

// A refresh that a text set up goes with that text: the text after it does
// not get navigated away.
TEST_F(WebBrowserLater, RefreshOfAReplacedTextNeverComes) {
  ASSERT_TRUE(Show("<html><head><title>first</title></head></html>"));
  ASSERT_TRUE(Show("<html><head><meta http-equiv='Refresh' content='1;url=" + server_.Url("refresh") +
                   "'><title>refreshing</title></head></html>"));
  ASSERT_TRUE(Show("<html><head><title>after</title></head><body>stays</body></html>"));
  RunFor(2500);
  EXPECT_EQ(server_.Hits("refresh"), 0);
  EXPECT_NE(Html().find("stays"), std::string::npos);
}

// ---------------------------------------------------------------- status text and new windows

TEST_F(WebBrowser, HoveredLinkIsStatusTextAndLastLink) {
  const std::string target = server_.Url("popup");
  Load(LinkPage("links", target, "_blank"));
  ASSERT_TRUE(WaitTitle("links"));
  Hover();
  ASSERT_TRUE(RunUntil([&] { return status_.Has(target); }, kPatience));
  EXPECT_EQ(web_->LastLink(), target);
}

TEST_F(WebBrowser, NewWindowVetoedOrOpened) {
  const std::string target = server_.Url("popup");
  Load(LinkPage("links", target, "_blank"));
  ASSERT_TRUE(WaitTitle("links"));
  const auto windows = QApplication::topLevelWidgets().size();

  TAnswer check;
  MakeString(check.value, "1");
  web_->dataNewWindowCheck = Link<&TAnswer::varAnswer>(&check);
  ASSERT_TRUE(ClickLink(target));
  ASSERT_TRUE(RunUntil([&] { return !check.asked.empty(); }, kPatience));
  EXPECT_EQ(check.asked.front(), target);  // the last link, hovered before the click
  RunFor(kSettle);
  EXPECT_EQ(server_.Hits("popup"), 0);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);

  web_->dataNewWindowCheck = {};
  ASSERT_TRUE(ClickLink(target));
  ASSERT_TRUE(RunUntil([&] { return server_.Hits("popup") > 0; }, kPatience));
  EXPECT_EQ(QApplication::topLevelWidgets().size(), windows + 1);
}

TEST_F(WebBrowser, OnlyStatusTextsBeginningWithHttpBecomeLastLink) {
  TAnswer check;
  MakeInteger(check.value, 0);
  web_->dataNewWindowCheck = Link<&TAnswer::varAnswer>(&check);
  EXPECT_FALSE(web_->NewWindow());  // before any link the check is asked with an empty text

  struct Step {
    const char* text;
    const char* lastLink;
  };
  const Step steps[] = {{"https://a.example/", "https://a.example/"},
                        {"HTTP://B.EXAMPLE/", "https://a.example/"},
                        {"", "https://a.example/"},
                        {"ftp://c.example/", "https://a.example/"},
                        {"http", "http"},
                        {"htt", "http"}};
  for (const Step& s : steps) {
    web_->StatusTextChange(s.text);
    EXPECT_EQ(web_->LastLink(), s.lastLink) << s.text;
    EXPECT_EQ(status_.texts.back(), s.text);
  }
  EXPECT_FALSE(web_->NewWindow());
  EXPECT_EQ(check.asked, (std::vector<std::string>{"", "http"}));
}

// ---------------------------------------------------------------- start page

TEST_F(WebBrowser, StartPageOpensAtStartUp) {
  web_->URL = server_.Url("start");
  RunStartup();
  EXPECT_TRUE(RunUntil([&] { return locations_.Has(server_.Url("start")); }, kPatience));
  EXPECT_TRUE(WaitTitle("start"));
}

TEST_F(WebBrowser, NoStartPageWithoutUrl) {
  RunStartup();
  RunFor(kSettle);
  EXPECT_TRUE(locations_.texts.empty());
  EXPECT_TRUE(web_->View()->page()->url().isEmpty());
}

TEST_F(WebBrowser, StartUpAfterTheComponentIsGoneDoesNothing) {
  web_->URL = server_.Url("gone");
  web_.reset();
  RunStartup();
  RunFor(kSettle);
  EXPECT_EQ(server_.Hits("gone"), 0);
}

}  // namespace
