// THIWebBrowser: an embedded web view (Qt WebEngine) that can open a start
// page, show an HTML text handed to it, report navigation, status text,
// progress, title and the page asking to close, and let a linked component
// veto a navigation or the opening of a new window. The engine itself is
// loaded from its module (WebViewModule.h) once the component's frame has
// been drawn or something is to be shown, whichever comes first.
//
// The view is locked down: it runs no script and no plugin from what it
// shows, the shown text cannot reach local files, navigations leave only to
// http, https and about addresses, and unknown address schemes never start an
// outside program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QPointer>
#include <QUrl>

#include "Share.h"
#include "WebViewModule.h"
#include "Win.h"

class THIWebBrowser : public THIWin, private TWebViewOwner {
 public:
  explicit THIWebBrowser(QWidget* parent);
  ~THIWebBrowser() override;

  // Call once before the QApplication is built, in a program that may show
  // a page: Qt WebEngine refuses to start as root with its sandbox on, so the
  // sandbox is switched off exactly when the program runs as root (by the
  // engine's --no-sandbox switch, which it does not report on standard error
  // as it does QTWEBENGINE_DISABLE_SANDBOX); the view is drawn by Qt Quick's
  // software renderer unless QT_QUICK_BACKEND names another; and the
  // application is made ready for an engine that is loaded later.
  static void PrepareEnvironment();

  // ---- properties
  std::string URL;     // start page; empty: none
  uint8_t Silent = 0;  // nonzero: the view shows no dialog boxes of its own

  // ---- event points
  TPointLink onLocation;    // String: the address after each completed navigation
  TPointLink onStatusText;  // String: the new status text (the hovered link)
  TPointLink onProgress;    // Integer: load progress
  TPointLink onTitle;       // String: the document's new title
  TPointLink onQuit;        // NULL: the page asked to close

  // ---- data points, asked with a String; an answer that converts to 1 vetoes
  TPointLink dataNavigateCheck;   // asked with the target address
  TPointLink dataNewWindowCheck;  // asked with the last link

  // ---- methods
  // Makes the value's text the HTML of the current document.
  void doLoadText(TData& d, uint16_t index);

  void Init() override;

  // ---- the view's events (also called by the engine side)
  void StatusTextChange(const std::string& text) override;
  void ProgressChange(int progress) override;
  void TitleChange(const std::string& text) override;
  // True when NavigateCheck vetoes the navigation to url.
  bool BeforeNavigate(const std::string& url) override;
  // True when NewWindowCheck vetoes a new window.
  bool NewWindow() override;
  void NavigateComplete();
  void Quit() override;

  // The most recent status text that began with "http"; empty at first.
  const std::string& LastLink() const { return lastLink_; }
  // The view, made once the component's frame has been drawn or something is
  // to be shown; nullptr before, and when the engine's module cannot be
  // loaded.
  QWebEngineView* View() const;

 protected:
  bool Message(QWidget* widget, QEvent* event) override;

 private:
  enum class TDocState { None, Opening, Ready };

  bool SilentView() const override { return Silent != 0; }
  void LoadChanged(const TLoad& load) override;

  void ScheduleView();
  void CreateView();
  void StartPage();
  // Checks and starts a navigation; false when it was refused.
  bool Navigate(const std::string& url);
  void Load(const QUrl& url);
  void ShowText(const std::string& text);
  void WatchRenderWidget();

  std::string lastLink_;
  QPointer<QWidget> frame_;  // the control; the view fills it
  std::unique_ptr<TWebViewEngine> engine_;
  bool viewScheduled_ = false;
  QUrl pendingLoad_;  // asked for before the view existed
  QPointer<QWidget> watched_;
  TDocState doc_ = TDocState::None;
  std::string pendingText_;  // a text waiting for the first document
  bool hasPendingText_ = false;
  bool textLoading_ = false;  // the current load began as a data address
  std::shared_ptr<bool> alive_;
};
