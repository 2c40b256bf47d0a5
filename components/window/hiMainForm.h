// THIMainForm: the top-level window.
//
// The first form constructed is the main form: the parent of every other
// control. Start() switches event dispatching on and runs the start-up list;
// the form's own start-up handler fires onCreate and then shows the form.
// Closing the main form fires onClose and switches dispatching off, so no
// event reaches a link afterwards.
//
// The form's view (FormWidget.h), made at construction, is the window; a
// form without one (unshown, or where no window views are installed) still
// starts, fires and closes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QtCore/qnamespace.h>

#include "Win.h"

class THIMainForm : public THIWin {
 public:
  // unshown: the form is never shown and makes no view (Unshown).
  explicit THIMainForm(QWidget* parent = nullptr, uint8_t unshown = 0);
  ~THIMainForm() override;

  // What the form's view does besides a TWinView's work.
  class TView {
   public:
    virtual ~TView() = default;
    virtual void SetVisible(bool visible) = 0;
    // Closes the window as the program does: CloseQuery is not asked.
    virtual void Close() = 0;
    // A secondary form only hides when it is closed.
    virtual void Hide() = 0;
    virtual void SavePosition() = 0;
    virtual void RestorePosition() = 0;
  };
  static std::unique_ptr<TWinView> (*MakeView)(THIMainForm& form);

  // ---- properties
  std::string Caption;
  uint8_t BorderStyle = 2;  // 0..9, see WindowFlagsFor; 10 and above change nothing
  uint8_t WindowState = 0;  // at the first show: 1 minimized, 2 maximized
  std::string Icon;         // the window icon's image file or resource (":/NAME"); empty: none
  uint8_t AlphaBlend = 255;
  uint8_t DragForm = 0;
  uint8_t NoTaskbarButton = 0;
  std::string PositionKey;      // empty: position and size are not kept
  uint8_t ClientSize = 0;       // nonzero: Width and Height are the client area's
  int32_t MinClientWidth = 0;   // a sizeable form's client area is never made narrower
  int32_t MinClientHeight = 0;  // nor lower
  std::string Picture;          // image file or resource drawn at the client area's top-left corner

  // ---- event points
  TPointLink onCreate;
  TPointLink onClose;
  TPointLink onActivate;
  TPointLink onDeactivate;

  // ---- data points: asked with AskInteger when the user closes the form;
  // nonzero refuses the close.
  TPointLink dataCloseQuery;

  void Init() override;

  // Main form: EnableDispatch, then the start-up list.
  void Start();
  // Closes the form as the program does: CloseQuery is not asked.
  void Close();

  bool IsMainForm() const { return isMain_; }
  bool IsForm() const override { return true; }

  // True once the main form has closed (dispatching is off from then on).
  static bool MainFormClosed();
  // The handler is called on the GUI thread right after the main form has
  // closed; the answer identifies it for RemoveMainFormClosed.
  static int OnMainFormClosed(std::function<void()> handler);
  static void RemoveMainFormClosed(int id);
  // The forms alive, in creation order (nullptr past the last).
  static THIMainForm* FormAt(size_t index);

  // Window flags for a BorderStyle value; sizeable tells whether the frame
  // lets the user resize. Values above 9 give current back unchanged.
  static Qt::WindowFlags WindowFlagsFor(uint8_t borderStyle, Qt::WindowFlags current, bool& sizeable);

  // Position keepers.
  enum class TKeeper { None, IniFile, UserStore };
  static TKeeper KeeperFor(const std::string& positionKey);
  void SavePosition();
  void RestorePosition();

  // ---- the view's reports
  // The form is to close; fromUser: the user asked, so CloseQuery is asked
  // first. True lets the close go on.
  bool CloseRequest(bool fromUser);
  void Activated() { FireNull(onActivate); }
  void Deactivated() { FireNull(onDeactivate); }

 private:
  void StartupHandler();

  bool isMain_ = false;
  // The start-up handler outlives a form that never started; it checks this.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
