// TWindowPlace: the window's place restored from what saveGeometry kept. A
// place on a screen that is there stays as the user left it, also partly off
// the screen; a window kept on a screen that is gone comes back wholly inside
// this one's free area, its frame included, once the window manager has framed
// it (restoreGeometry alone leaves the frame's side and bottom edges out of
// its reckoning, a pixel or more past the screen).
#pragma once

#include <QByteArray>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

class TWindowPlace : public QObject {
 public:
  // Restores kept on form; false when kept is not a saved place.
  bool Restore(QWidget& form, const QByteArray& kept);

  // The frame a window had when saveGeometry kept it; invalid when the bytes
  // are no saved place.
  static QRect KeptFrame(const QByteArray& kept);
  // frame moved, and shrunk where it is larger, to lie within room; frame is
  // the window's inside grown by margins, and the inside keeps minimum.
  static QRect Fitted(const QRect& frame, const QMargins& margins, const QRect& room, const QSize& minimum);

 private:
  // Fits the form's frame into its screen once the frame is known; true when done.
  bool FitWhenFramed();
  bool eventFilter(QObject* watched, QEvent* event) override;

  QWidget* form_ = nullptr;  // watched until it is framed and fitted
};
