// THIWebBrowser: an embedded web view (Qt WebEngine) that can open a start
// page, show an HTML text handed to it, report navigation, status text,
// progress, title and the page asking to close, and let a linked component
// veto a navigation or the opening of a new window. The engine itself is
// loaded from its module (WebViewModule.h) once the component's frame has
// been drawn or something is to be shown, whichever comes first.
//
// The component keeps its properties and the last text handed to it; its
// view (BrowserWidget.cpp) holds the frame and the engine.
//
// The view is locked down: it runs no script and no plugin from what it
// shows, the shown text cannot reach local files, navigations leave only to
// http, https and about addresses, and unknown address schemes never start an
// outside program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Share.h"
#include "Win.h"

class QWebEngineView;

class THIWebBrowser : public THIWin {
 public:
  explicit THIWebBrowser(QWidget* parent);
  ~THIWebBrowser() override;

  // What the web view's widget side does besides a TWinView's work.
  class TView {
   public:
    virtual ~TView() = default;
    // Checks and starts a navigation; false when it was refused.
    virtual bool Navigate(const std::string& url) = 0;
    // Makes text the HTML of the current document.
    virtual void LoadText(const std::string& text) = 0;
    virtual QWebEngineView* EngineView() const = 0;
  };
  static std::unique_ptr<TWinView> (*MakeView)(THIWebBrowser& browser);

  // Call once before the QApplication is built, in a program that may show
  // a page: Qt WebEngine refuses to start as root with its sandbox on, so the
  // sandbox is switched off exactly when the program runs as root; the view
  // is drawn by Qt Quick's software renderer unless QT_QUICK_BACKEND names
  // another; and the application is made ready for an engine that is loaded
  // later. Defined with the widgets.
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

  // The text last handed to doLoadText.
  const std::string& Text() const { return text_; }
  // The most recent status text that began with "http"; empty at first.
  const std::string& LastLink() const { return lastLink_; }
  // The view, made once the component's frame has been drawn or something is
  // to be shown; nullptr before, without a widget side, and when the
  // engine's module cannot be loaded.
  QWebEngineView* View() const;

  // ---- the view's reports
  void StatusTextChange(const std::string& text);
  void ProgressChange(int progress);
  void TitleChange(const std::string& text);
  // True when NavigateCheck vetoes the navigation to url.
  bool BeforeNavigate(const std::string& url);
  // True when NewWindowCheck vetoes a new window.
  bool NewWindow();
  // A navigation to url has completed.
  void NavigateComplete(const std::string& url);
  void Quit();

 private:
  std::string text_;
  std::string lastLink_;
  std::shared_ptr<bool> alive_;
};
