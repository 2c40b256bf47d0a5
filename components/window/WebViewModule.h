// The meeting point of the web view component and its engine side. The engine
// side lives in a module of its own (libdm_webview.so), loaded the first time
// a page is to be shown, so that a program that never shows one never loads
// the web engine's libraries. Both sides are built from this header in the
// same build; the module's one entry point is an unmangled C function.
#pragma once

#include <string>

#include <QUrl>

class QWebEngineView;
class QWidget;

// What the engine side reports to the component; all calls come on the GUI
// thread.
class TWebViewOwner {
 public:
  // Nonzero: the view shows no dialog boxes of its own.
  virtual bool SilentView() const = 0;
  virtual void StatusTextChange(const std::string& text) = 0;
  virtual void ProgressChange(int progress) = 0;
  virtual void TitleChange(const std::string& text) = 0;
  // True when the navigation to url is vetoed.
  virtual bool BeforeNavigate(const std::string& url) = 0;
  // True when a new window is vetoed.
  virtual bool NewWindow() = 0;
  virtual void Quit() = 0;

  // A load of the view's page changed state.
  enum class TLoadStatus { Started, Succeeded, Stopped, Failed };
  struct TLoad {
    TLoadStatus Status = TLoadStatus::Started;
    QUrl Url;
    bool ErrorPage = false;    // the engine shows an error page for it
    bool TextAddress = false;  // Url is the address of a text the view was given
  };
  virtual void LoadChanged(const TLoad& load) = 0;

 protected:
  ~TWebViewOwner() = default;
};

// The engine's view inside a parent widget, made by the module.
class TWebViewEngine {
 public:
  virtual ~TWebViewEngine() = default;
  // The view widget, a child of the parent it was made in.
  virtual QWidget* Widget() = 0;
  virtual QWebEngineView* View() = 0;
  // The widget that the view draws into and that takes its input; nullptr
  // before the first page.
  virtual QWidget* RenderWidget() = 0;
  virtual void Load(const QUrl& url) = 0;
  // Makes text the HTML of the view. The first text, and any text while the
  // view shows something else or loads, opens a document of its own, whose
  // load is reported with TextAddress set (or as a load of about:blank when
  // the module could not register its text scheme). A later text goes into
  // the text document shown and reports, once it is in, what such a load
  // does: progress 0, the empty title, its own title if it has one, progress
  // 100. A text without a title has the empty title either way.
  virtual void ShowText(const std::string& text) = 0;
  virtual QUrl Url() const = 0;
};

// The module's entry point: makes a view in parent that reports to owner.
// The owner outlives the view.
using TMakeWebView = TWebViewEngine* (*)(QWidget* parent, TWebViewOwner* owner);
inline constexpr const char* kMakeWebViewSymbol = "dm_make_web_view";
inline constexpr const char* kWebViewModuleName = "libdm_webview.so";

// The addresses a view may navigate to.
inline bool IsWebScheme(const QUrl& url) {
  const QString scheme = url.scheme();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("about");
}
