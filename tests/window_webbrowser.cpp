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
#include <QWebEngineView>
#include <gtest/gtest.h>

#include "EngineProcesses.h"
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

// The web engine's renderers below this process that are running now.
std::set<int> Renderers() {
  std::set<int> renderers;
  for (const TEngineProcess& p : EngineProcesses()) {
    if (p.Renderer && !p.Ended) renderers.insert(p.Pid);
  }
  return renderers;
}

// Page after page is shown by the one renderer that showed the first.
TEST_F(WebBrowser, TextsShareOneRenderer) {
  std::set<int> seen;
  for (int i = 0; i < 4; ++i) {
    const std::string title = "page" + std::to_string(i);
    Load("<html><head><title>" + title + "</title></head><body>text " + title + "</body></html>");
    ASSERT_TRUE(WaitTitle(title));
    const std::set<int> now = Renderers();
    seen.insert(now.begin(), now.end());
  }
  EXPECT_EQ(seen.size(), 1u);
}

// A hidden view is never drawn; a text handed to it still makes it and shows.
TEST_F(WebBrowser, HiddenViewStillShowsText) {
  web_->Control()->hide();
  Load("<html><head><title>hidden</title></head></html>");
  EXPECT_TRUE(WaitTitle("hidden"));
}

// Texts beyond what fits in one data address are still shown.
TEST_F(WebBrowser, LargeTextIsShown) {
  Load("<html><head><title>large</title></head><body>" + std::string(3 * 1024 * 1024, 'x') + "</body></html>");
  EXPECT_TRUE(WaitTitle("large"));
}

TEST_F(WebBrowser, TextInWindows1251IsDecodedAsSuch) {
  // "Тест" in Windows-1251
  Load("<html><head><title>\xD2\xE5\xF1\xF2</title></head></html>");
  EXPECT_TRUE(WaitTitle("\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82"));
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

// ---------------------------------------------------------------- safe form

TEST_F(WebBrowser, ScriptInTextDoesNotRun) {
  Load(
      "<html><head><title>static</title>"
      "<script>document.title='ran'; location.href='" +
      server_.Url("script") +
      "';</script>"
      "</head><body><img src='x' onerror=\"document.title='ran'\"></body></html>");
  ASSERT_TRUE(WaitTitle("static"));
  RunFor(kSettle);
  EXPECT_FALSE(titles_.Has("ran"));
  EXPECT_EQ(server_.Hits("script"), 0);
}

// Local files the text points at stay out of reach: a link is not followed, a
// frame and a style sheet are not loaded (either would ask the server for a
// "leak" page if it were).
TEST_F(WebBrowser, ShownTextCannotReachLocalFiles) {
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
  for (const std::string& path : {page, frame, sheet}) std::remove(path.c_str());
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
