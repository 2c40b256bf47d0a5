// TWindowGrowth: a bigger main window shows more. Resized or maximised, the
// SQL list and the web view beside it share the extra width and take the
// extra height; what stands below them moves down with them. At the size the
// window first shows with, every control stays where the layout puts it.
#pragma once

#include <vector>

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

class TWindowGrowth : public QObject {
  Q_OBJECT
 public:
  enum class TRole { GrowsLeft, GrowsRight, MovesDown };
  // outer: the window's size with its frame at which the controls stand home.
  TWindowGrowth(QWidget* form, QSize outer);
  // A control and its part in the growth; its place now is its place at the first size.
  void Add(QWidget* control, TRole role);
  // Places the controls for the form's size now.
  void Apply();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TControl {
    QPointer<QWidget> Widget;
    TRole Role;
    QRect Home;
  };
  QWidget* form_;
  QSize outer_;
  std::vector<TControl> controls_;
};
