// Where a restored window goes: the frame saveGeometry kept is read back, and
// a frame that must come onto a screen is moved, and shrunk where it is too
// large, to lie wholly inside the screen's free area. The real window on a
// window manager: x11_access.
#include <QWidget>
#include <gtest/gtest.h>

#include "WindowPlace.h"

namespace {

TEST(WindowPlace, TheKeptFrameIsReadBack) {
  QWidget kept;
  kept.setGeometry(3000, 200, 760, 376);
  EXPECT_EQ(TWindowPlace::KeptFrame(kept.saveGeometry()), QRect(3000, 200, 760, 376));
  const struct {
    const char* what;
    QByteArray bytes;
  } notPlaces[] = {{"nothing", {}}, {"a few bytes", "abc"}, {"another format", QByteArray(64, '\x01')}};
  for (const auto& c : notPlaces) EXPECT_FALSE(TWindowPlace::KeptFrame(c.bytes).isValid()) << c.what;
}

TEST(WindowPlace, AFrameIsFittedIntoTheScreen) {
  const QRect screen(0, 0, 1280, 800), tiny(0, 0, 300, 200);
  const QMargins frame(1, 24, 1, 1);  // openbox's: a title bar and one pixel at the other edges
  const QSize minimum(420, 260);
  const struct {
    const char* what;
    QRect frame;
    QRect room;
    QRect fitted;
  } cases[] = {
      {"inside stays", {100, 100, 762, 401}, screen, {100, 100, 762, 401}},
      {"at the very edges stays", {518, 399, 762, 401}, screen, {518, 399, 762, 401}},
      {"one pixel past the right edge", {519, 180, 762, 401}, screen, {518, 180, 762, 401}},
      {"past the bottom", {100, 700, 762, 401}, screen, {100, 399, 762, 401}},
      {"past the left and top", {-300, -50, 762, 401}, screen, {0, 0, 762, 401}},
      {"far off to the right", {3000, 200, 762, 401}, screen, {518, 200, 762, 401}},
      {"larger than the screen: as large as it", {-10, -10, 1500, 1000}, screen, {0, 0, 1280, 800}},
      {"a screen smaller than the smallest window: its title bar shows", {0, 0, 762, 401}, tiny, {0, 0, 422, 285}},
  };
  for (const auto& c : cases) EXPECT_EQ(TWindowPlace::Fitted(c.frame, frame, c.room, minimum), c.fitted) << c.what;
}

}  // namespace
