// The main window as a keyboard user, a screen reader and a window manager
// meet it: the real window on an X server with openbox (tests/x11_run.sh starts
// both). Tab walks the controls key by key in the order of the layout and
// every control is pressed with the keyboard; every field and view is named
// through Qt's accessibility interface; the window keeps a smallest size, comes
// back on a screen that is there, stands aside and titled apart beside another
// window, and asks at a logout as a close does.
//
// With DM_SHOTS set to a folder, the screen is saved there as PNG files.
#include <QAccessible>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QScreen>
#include <QSysInfo>
#include <QWebEngineView>

#include "ListGuard.h"
#include "WalkResume.h"
#include "WindowAccess.h"
#include "WindowSession.h"
#include "app_support.h"
#include "loop_wait.h"

DM_APP_TEST_SETUP()

namespace {

constexpr int kPatience = 20000;

// The screen as it is now, into $DM_SHOTS/<name>.png when DM_SHOTS is set.
void Shot(const QString& name) {
  const QString folder = qEnvironmentVariable("DM_SHOTS");
  if (folder.isEmpty()) return;
  QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QString AccessibleName(QWidget* w) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
  return face != nullptr ? face->text(QAccessible::Name) : QString();
}

// True when the focus is on w or inside it (the list's viewport, the web view's page).
bool Holds(QWidget* w, QWidget* focus) { return focus != nullptr && (focus == w || w->isAncestorOf(focus)); }

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    places.RecoveryFolder = dir.filePath("state");
    places.SettingsPath = dir.filePath("config/dropminer.conf");
  }
  void TearDown() override {
    DisableDispatch();
    session.reset();
    schema.reset();
  }

  // Starts the window as the program does: settings, the start-up notice
  // (answered), the window shown and active.
  void Open(TWindowSettings::TValues settings = {}) {
    DisableDispatch();
    schema = MakeWindowSchema("http://127.0.0.1:9/npc/");
    session = std::make_unique<TWindowSession>(*schema, places, std::move(settings));
    session->ApplyFields();
    {
      TBoxAnswerer notice;
      schema->MainForm->Start();
    }
    session->Begin();
    ASSERT_TRUE(RunUntil([&] { return Form()->isActiveWindow(); }, kPatience));
  }

  QWidget* Form() const { return schema->MainForm->Control(); }
  QWidget* View() const { return schema->InfoView->View(); }
  QWidget* Resume() const { return schema->WalkResume()->Button(); }

  // The controls in the order Tab must reach them, the list's own and the
  // web view's inner widgets included in theirs.
  std::vector<QWidget*> LayoutOrder() const {
    TClassMainForm_1FEF530& s = *schema;
    std::vector<QWidget*> order = {s.UrlEdit->Edit(),          s.StartButton->Button(), s.OpenBaseButton->Button(),
                                   s.LoadDropButton->Button(), s.ZeroEdit->Edit(),      s.IdEdit->Edit(),
                                   s.InfoButton->Button(),     s.IntervalEdit->Edit(),  s.DropList->ListWidget()};
    if (Resume()->isVisible()) order.push_back(Resume());
    order.push_back(View());
    return order;
  }

  // Presses a key where the focus is, as the keyboard does.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
    RunFor(20);
  }

  QTemporaryDir dir;
  TWindowSession::TPlaces places;
  std::unique_ptr<TClassMainForm_1FEF530> schema;
  std::unique_ptr<TWindowSession> session;
};

// ---------------------------------------------------------------- keyboard

TEST_F(WindowTest, TabWalksTheLayoutBothWaysAndComesRound) {
  Open();
  ASSERT_TRUE(RunUntil([&] { return View() != nullptr; }, kPatience));  // made after the first paint
  Shot(QStringLiteral("window-ru"));
  schema->UrlEdit->Edit()->setFocus();
  ASSERT_TRUE(RunUntil([&] { return QApplication::focusWidget() == schema->UrlEdit->Edit(); }, kPatience));

  const std::vector<QWidget*> order = LayoutOrder();
  for (size_t i = 1; i <= order.size(); ++i) {
    Press(Qt::Key_Tab);
    QWidget* expected = order[i % order.size()];  // after the web view the address field again
    ASSERT_TRUE(RunUntil([&] { return Holds(expected, QApplication::focusWidget()); }, 2000))
        << "Tab " << i << " reached " << QApplication::focusWidget()->metaObject()->className() << " '"
        << AccessibleName(QApplication::focusWidget()).toStdString() << "'";
  }
  for (size_t i = order.size(); i-- > 0;) {
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    QWidget* expected = order[i];
    ASSERT_TRUE(RunUntil([&] { return Holds(expected, QApplication::focusWidget()); }, 2000))
        << "Shift+Tab back to place " << i << " reached " << QApplication::focusWidget()->metaObject()->className();
  }
}

TEST_F(WindowTest, InfoAndContinueArePressedFromTheKeyboard) {
  Open();
  // A walk stopped after its first entry: the button below the list goes on with it.
  schema->WalkResume()->Offer({{"/1", "/2", "/3"}, 1, 0});
  ASSERT_TRUE(Resume()->isVisible());
  schema->Walk->Retries = 0;

  TBoxAnswerer boxes;
  schema->IntervalEdit->Edit()->setFocus();
  ASSERT_TRUE(RunUntil([&] { return QApplication::focusWidget() == schema->IntervalEdit->Edit(); }, kPatience));
  Press(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), schema->InfoButton->Button());
  Press(Qt::Key_Space);
  ASSERT_TRUE(RunUntil([&] { return !boxes.boxes.empty(); }, kPatience));
  EXPECT_TRUE(boxes.boxes[0].text.startsWith(QString::fromUtf8("Парсер поддерживает ссылки")));

  ASSERT_TRUE(RunUntil([&] { return QApplication::focusWidget() == schema->InfoButton->Button(); }, kPatience))
      << "the focus went back to " << QApplication::focusWidget()->metaObject()->className();
  Press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), schema->IntervalEdit->Edit());
  Press(Qt::Key_Tab);
  ASSERT_TRUE(Holds(schema->DropList->ListWidget(), QApplication::focusWidget()));
  Press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), Resume()) << QApplication::focusWidget()->metaObject()->className();
  Press(Qt::Key_Space);
  EXPECT_TRUE(schema->Walk->Running());
  EXPECT_EQ(schema->Walk->Figures().Done, 1);  // on from the second entry
  TData none;
  schema->Walk->doStop(none, 0);
}

// ---------------------------------------------------------------- screen readers

TEST_F(WindowTest, EveryFieldAndViewHasTheNameOfItsLabel) {
  Open();
  ASSERT_TRUE(RunUntil([&] { return View() != nullptr; }, kPatience));
  TClassMainForm_1FEF530& s = *schema;
  const struct {
    const char* what;
    QWidget* widget;
    const char* name;
  } cases[] = {
      {"address field", s.UrlEdit->Edit(), "Адрес страницы NPC"},
      {"zero-drop field", s.ZeroEdit->Edit(), "% выпадения нулевого дропа"},
      {"id field", s.IdEdit->Edit(), "ID монстра"},
      {"interval field", s.IntervalEdit->Edit(), "таймер перебора  в мс"},
      {"SQL list", s.DropList->ListWidget(), "Список SQL"},
      {"web view", View(), "Сведения о NPC"},
      {"title", s.TitleLabel->Label(), "Заголовок страницы"},
      {"start", s.StartButton->Button(), "Запустить перебор"},
      {"open list", s.OpenBaseButton->Button(), "Открыть базу"},
      {"load drop", s.LoadDropButton->Button(), "Загрузить дроп"},
      {"info", s.InfoButton->Button(), "INFO"},
  };
  for (const auto& c : cases) EXPECT_EQ(AccessibleName(c.widget), QString::fromUtf8(c.name)) << c.what;

  // Whatever Tab can reach has a name, also a control added later.
  std::vector<QPointer<QWidget>> all;
  for (QWidget* w : Form()->findChildren<QWidget*>()) all.emplace_back(w);
  for (const QPointer<QWidget>& w : all) {
    if (w && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && w->focusProxy() == nullptr) {
      EXPECT_FALSE(AccessibleName(w).trimmed().isEmpty()) << w->metaObject()->className();
    }
  }
}

// ---------------------------------------------------------------- window conventions

TEST_F(WindowTest, ASmallerWindowStillShowsEveryControl) {
  Open();
  const QSize smallest = schema->WindowAccess()->MinimumClient();
  Form()->resize(420, 260);
  ASSERT_TRUE(RunUntil([&] { return Form()->size() == smallest; }, kPatience))
      << Form()->width() << "x" << Form()->height();
  schema->WalkResume()->Offer({{"/1", "/2"}, 1, 0});  // the button below the list shows too
  for (QWidget* w : Form()->findChildren<QWidget*>()) {
    if (w->isVisible() && w->parentWidget() == Form()) {
      EXPECT_TRUE(Form()->rect().contains(w->geometry()))
          << w->metaObject()->className() << " '" << AccessibleName(w).toStdString() << "'";
    }
  }
  Shot(QStringLiteral("window-smallest"));
}

// A window kept on a screen that is gone comes back wholly on this one, its
// frame too (its last pixel on the screen's last); one the user left partly
// off this screen stays where it was.
TEST_F(WindowTest, AWindowKeptOnAScreenThatIsGoneComesBackOnThisOne) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    const char* what;
    QRect kept;  // the window's inside, as a window without a frame keeps it
    bool stays;  // left where it was, else wholly on the screen
  } cases[] = {
      {"a screen to the right", {screen.right() + 2000, 200, 760, 376}, false},
      {"a screen to the left", {-3000, 100, 760, 376}, false},
      {"a screen below", {100, screen.bottom() + 500, 760, 376}, false},
      {"a screen above", {100, -2000, 760, 376}, false},
      {"a larger screen to the right", {screen.right() + 100, 0, screen.width() + 400, screen.height() + 300}, false},
      {"partly off this screen", {screen.right() - 300, 200, 760, 376}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget elsewhere;
    elsewhere.setGeometry(c.kept);
    TWindowSettings::TValues settings;
    settings.Geometry = elsewhere.saveGeometry();
    Open(settings);
    const auto where = [&] {
      const QRect f = Form()->frameGeometry();
      return std::to_string(f.x()) + "," + std::to_string(f.y()) + " " + std::to_string(f.width()) + "x" +
             std::to_string(f.height()) + " on " + std::to_string(screen.width()) + "x" +
             std::to_string(screen.height());
    };
    if (c.stays) {
      EXPECT_TRUE(RunUntil([&] { return Form()->geometry() == c.kept; }, kPatience)) << where();
    } else {
      // Framed by the window manager, and all of it on the screen.
      EXPECT_TRUE(RunUntil(
          [&] { return Form()->frameGeometry() != Form()->geometry() && screen.contains(Form()->frameGeometry()); },
          kPatience))
          << where();
      EXPECT_TRUE(Form()->size().width() >= Form()->minimumWidth() && Form()->height() >= Form()->minimumHeight());
    }
    DisableDispatch();
    session.reset();
    schema.reset();
  }
}

TEST_F(WindowTest, TheWindowComesBackWhereItWas) {
  QWidget kept;
  kept.setGeometry(200, 150, 800, 420);
  TWindowSettings::TValues settings;
  settings.Geometry = kept.saveGeometry();
  Open(settings);
  ASSERT_TRUE(RunUntil([&] { return Form()->geometry() == QRect(200, 150, 800, 420); }, kPatience))
      << Form()->geometry().x() << "," << Form()->geometry().y() << " " << Form()->width() << "x" << Form()->height();
  // What a clean close keeps gives the same place again.
  session->Closed();
  const TWindowSettings::TValues again = TWindowSettings(places.SettingsPath).Load();
  ASSERT_TRUE(again.Geometry.has_value());
  QWidget back;
  ASSERT_TRUE(back.restoreGeometry(*again.Geometry));
  EXPECT_EQ(back.geometry(), QRect(200, 150, 800, 420));
}

// Another window of this user runs: its lock is held by a live process.
class SecondWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    other_.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other_.waitForStarted());
    ASSERT_TRUE(QDir().mkpath(places.RecoveryFolder));
    QFile lock(places.RecoveryFolder + QStringLiteral("/session-%1.lock").arg(other_.processId()));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(other_.processId()) + "\ndropminer\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  }
  void TearDown() override {
    other_.kill();
    other_.waitForFinished();
    WindowTest::TearDown();
  }
  QProcess other_;
};

TEST_F(SecondWindowTest, StandsAsideAndIsTitledApart) {
  QWidget kept;
  kept.setGeometry(200, 150, 760, 376);
  TWindowSettings::TValues settings;
  settings.Geometry = kept.saveGeometry();
  Open(settings);
  EXPECT_EQ(Form()->windowTitle(), QStringLiteral("Dropminer 2.0 (2)"));
  EXPECT_TRUE(RunUntil([&] { return Form()->geometry().topLeft() == QPoint(232, 182); }, kPatience))
      << Form()->geometry().x() << "," << Form()->geometry().y();
  // Unsaved rows still mark the title.
  DeliverPage(*schema, NpcPageOf({.title = "NPC 7", .loot = LootSection({"11|5|1|1"})}));
  EXPECT_TRUE(Form()->isWindowModified());
  EXPECT_EQ(Form()->windowTitle(), QStringLiteral("Dropminer 2.0 (2)[*]"));
}

TEST_F(WindowTest, AWindowAloneKeepsItsTitle) {
  Open();
  EXPECT_EQ(Form()->windowTitle(), QStringLiteral("Dropminer 2.0"));
}

// A logout asks about unsaved rows as a close does: the same question, and
// "Отмена" keeps the session from ending. The session is driven through the
// same function Qt's commitDataRequest reaches, with a session of the test's
// own in place of the QSessionManager that Qt makes only for a session
// manager's request.
TEST_F(WindowTest, ALogoutAsksAsACloseDoes) {
  Open();
  struct TSession : TListGuard::TLogout {
    bool allows = true;
    std::vector<std::string> calls;
    bool AllowsInteraction() override {
      calls.push_back("may I ask");
      return allows;
    }
    void Release() override { calls.push_back("done asking"); }
    void Cancel() override { calls.push_back("cancel the logout"); }
  };
  using Calls = std::vector<std::string>;
  const struct {
    const char* what;
    bool rows;           // unsaved rows in the list
    bool mayAsk;         // the session lets the program ask
    const char* answer;  // the button pressed; nullptr: no question is expected
    Calls calls;         // what the session hears, in order
  } cases[] = {
      {"nothing unsaved: the session is not even asked", false, true, nullptr, {}},
      {"cancelled", true, true, "Отмена", {"may I ask", "done asking", "cancel the logout"}},
      {"closed without saving", true, true, "Закрыть без сохранения", {"may I ask", "done asking"}},
      {"no question allowed: the recovery file keeps the rows", true, false, nullptr, {"may I ask"}},
  };
  for (const auto& c : cases) {
    schema->ListGuard()->SetUnsaved(c.rows);
    QStringList asked;
    TModalAnswerer<QMessageBox> answerer([&](QMessageBox* box) {
      asked << box->text();
      for (QAbstractButton* b : box->buttons())
        if (c.answer != nullptr && b->text() == QString::fromUtf8(c.answer)) b->click();
    });
    TSession session;
    session.allows = c.mayAsk;
    schema->ListGuard()->AnswerLogout(session);
    EXPECT_EQ(session.calls, c.calls) << c.what;
    EXPECT_EQ(asked.size(), c.answer != nullptr ? 1 : 0) << c.what;
    if (!asked.isEmpty()) {
      EXPECT_TRUE(asked[0].contains(QString::fromUtf8("несохранённые строки"))) << c.what;
    }
  }
  // And the guard hears the application's request: its handler is connected.
  EXPECT_TRUE(QObject::disconnect(qApp, &QGuiApplication::commitDataRequest, schema->ListGuard(), nullptr));
}

// ---------------------------------------------------------------- message boxes

TEST_F(WindowTest, AMessageBoxIsWideEnoughForItsTitle) {
  Open();
  QRect box;
  QString title;
  TModalAnswerer<QMessageBox> answerer([&](QMessageBox* b) {
    if (!b->isVisible()) return;
    title = b->windowTitle();
    box = b->geometry();
    Shot(QStringLiteral("box-end"));
    b->accept();
  });
  FireNull(Link<&THIMessage::doMessage>(schema->EndMessage.get()));
  ASSERT_FALSE(title.isEmpty());
  EXPECT_EQ(title, QStringLiteral("Dropminer"));
  // Room for the title in bold beside the title bar's icon and three buttons
  // (the screenshot shows it whole).
  QFont bold = QApplication::font("QMdiSubWindowTitleBar");
  bold.setBold(true);
  EXPECT_GE(box.width(), QFontMetrics(bold).horizontalAdvance(title) + 150);
}

}  // namespace
