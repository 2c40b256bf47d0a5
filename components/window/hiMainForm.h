// THIMainForm: the top-level window.
//
// The first form constructed is the main form: the parent of every other
// control. Start() switches event dispatching on and runs the start-up list;
// the form's own start-up handler fires onCreate and then shows the form.
// Closing the main form fires onClose and switches dispatching off, so no
// event reaches a link afterwards.
#pragma once

#include <functional>
#include <memory>

#include <QIcon>
#include <QPixmap>

#include "Win.h"

class THIMainForm : public THIWin {
 public:
  explicit THIMainForm(QWidget* parent = nullptr);
  ~THIMainForm() override;

  // ---- properties
  std::string Caption;
  uint8_t BorderStyle = 2;  // 0..9, see WindowFlagsFor; 10 and above change nothing
  uint8_t WindowState = 0;  // at the first show: 1 minimized, 2 maximized
  QIcon Icon;
  uint8_t AlphaBlend = 255;
  uint8_t DragForm = 0;
  uint8_t NoTaskbarButton = 0;
  std::string PositionKey;  // empty: position and size are not kept
  uint8_t ClientSize = 0;   // nonzero: Width and Height are the client area's
  QPixmap Picture;          // drawn at the client area's top-left corner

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
  void SetDefaultButton(QWidget* button) { defaultButton_ = button; }
  // A sizeable form is never made smaller than this client size.
  void SetMinimumClient(QSize size);

  // True once the main form has closed (dispatching is off from then on).
  static bool MainFormClosed();
  // The handler is called on the GUI thread right after the main form has
  // closed; the answer identifies it for RemoveMainFormClosed.
  static int OnMainFormClosed(std::function<void()> handler);
  static void RemoveMainFormClosed(int id);

  // Window flags for a BorderStyle value; sizeable tells whether the frame
  // lets the user resize. Values above 9 give current back unchanged.
  static Qt::WindowFlags WindowFlagsFor(uint8_t borderStyle, Qt::WindowFlags current, bool& sizeable);

  // Position keepers.
  enum class TKeeper { None, IniFile, UserStore };
  static TKeeper KeeperFor(const std::string& positionKey);
  void SavePosition();
  void RestorePosition();

 protected:
  void MouseDown(int button) override;
  bool Message(QWidget* widget, QEvent* event) override;
  void Show() override;
  bool PressDefaultButton() override;
  void ApplySize(int width, int height) override;

 private:
  void StartupHandler();
  bool CloseRequest(bool fromUser);
  void PaintPicture();
  void ApplyBorderStyle();

  bool isMain_ = false;
  bool shownOnce_ = false;
  bool forceClose_ = false;
  bool sizeable_ = true;
  bool applyingGeometry_ = false;
  QSize outer_;  // the outer size asked for while the frame was not known yet
  QSize minimumClient_{0, 0};
  TKeeper keeper_ = TKeeper::None;
  QPointer<QWidget> defaultButton_;
  // The start-up handler outlives a form that never started; it checks this.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
