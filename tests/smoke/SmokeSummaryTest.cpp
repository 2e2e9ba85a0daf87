// The Me window's Summary tab in the real program. alice's client (started with the README's
// run.sh, signed in by typed input) has bob's chat open; bob sends her a text from his own
// computer (scripts/demo-send.sh). alice types a text and sends a captured region of her chat as a
// photo, then opens the Me window from the tab bar and chooses its Summary tab. Today's card for
// bob lists her own messages only, oldest first: the history's two texts, the typed text and the
// photo (its red stroke on screen). She copies each text row from its more menu, and the
// clipboard holds the row's text: none is bob's.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include "SmokeFixture.h"
#include "SmokeSend.h"
#include "core/rooms/ChatRoom.h"

namespace {

constexpr int kText = 0;
constexpr int kPhoto = 2;
const char kClipboardVariable[] = "DNMR_SMOKE_CLIPBOARD";
const QString kFromAlice = QStringLiteral("Summary check, typed by alice");
const QString kFromBob = QStringLiteral("Bob writes this, it is not alice's");
// alice's texts to bob in the demo history, and bob's to her.
const QStringList kHistoryFromAlice = {QStringLiteral("Hi Bob! Are we still on for the lake on Saturday?"),
                                       QStringLiteral("Perfect, see you there.")};
// The tab bar's Me button, from the main window's top left corner.
const QPoint kMeButton(36, 641);
// The Me window's Summary tab (the third in its tab row), from its top left corner.
const QPoint kSummaryTab(341, 51);
// The top of the Me window's card list: below the tabs, the calendar and the date row.
constexpr int kListTop = 460;

class SmokeSummary : public smoke::SmokeTest {
 protected:
  // How many pixels of the area are near the capture editor's red stroke (softened by JPEG).
  static int redPixels(const QImage& screen, const QRect& area) {
    int count = 0;
    const QRect inside = area.intersected(screen.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x) {
        const QColor c = screen.pixelColor(x, y);
        if (c.red() > 160 && c.green() < 90 && c.blue() < 90) ++count;
      }
    return count;
  }
  // The bounds of the pixels of `area` that differ between the two photographs.
  static QRect changedIn(const QImage& before, const QImage& after, const QRect& area) {
    QRect changed;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (before.pixel(x, y) != after.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    return changed;
  }

  // How many of alice's messages of the kind in bob's chat the service has taken, read while her
  // client runs.
  int aliceSent(int kind) {
    int count = 0;
    smoke::readAccountDatabase(root, alice.keychain, QStringLiteral("alice"), [&](database::Connection& db) {
      const ChatRoomPtr room = ChatRoom::readByAccountName(QStringLiteral("bob"), ChatRoom::kTypePerson, db);
      if (!room || !room->chatRoomId()) return;
      auto rs = db.executeQuery(QStringLiteral("SELECT count(*) FROM Message WHERE chat_room_id = ? AND msg_type = ? "
                                               "AND owner = ? AND global_id > 0 AND server_time > 0"),
                                {*room->chatRoomId(), kind, QStringLiteral("alice")});
      if (rs.next()) count = static_cast<int>(rs.longLongIntForColumn(0));
      rs.close();
    });
    return count;
  }
  // How many messages from bob alice's database holds, read while her client runs.
  int fromBob() {
    int count = 0;
    smoke::readAccountDatabase(root, alice.keychain, QStringLiteral("alice"), [&](database::Connection& db) {
      auto rs =
          db.executeQuery(QStringLiteral("SELECT count(*) FROM Message WHERE owner = ?"), {QStringLiteral("bob")});
      if (rs.next()) count = static_cast<int>(rs.longLongIntForColumn(0));
      rs.close();
    });
    return count;
  }

  // The text on the display's clipboard, read by a child of this test; null when it has none.
  QString clipboardText() {
    const QString file = root + QStringLiteral("/clipboard.txt");
    QFile::remove(file);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kClipboardVariable), file);
    QProcess read;
    read.setProcessEnvironment(env);
    read.setProcessChannelMode(QProcess::MergedChannels);
    read.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SmokeSummaryChild.Clipboard")});
    read.waitForFinished(30000);
    QFile text(file);
    return text.open(QIODevice::ReadOnly) ? QString::fromUtf8(text.readAll()) : QString();
  }

  // Sends a captured region of alice's conversation, with a red stroke across it, from the
  // capture button of her chat's toolbar.
  void sendCapturedPhoto(const QString& aliceMain) {
    const QRect frame = desktop.geometry(aliceMain);
    ASSERT_TRUE(desktop.focus(aliceMain));
    settledShot();
    const QSet<QString> beforePicker = desktop.visibleWindows(alice.app);
    // After five buttons of 32 points.
    ASSERT_TRUE(desktop.click(QPoint(frame.left() + smoke::kChatPaneLeft + 12 + 5 * 40 + 16, frame.bottom() - 65)));
    const QString picker = newWindow(alice, beforePicker);
    ASSERT_FALSE(picker.isEmpty()) << "no region picker opened\n" << qPrintable(alice.output());
    settledShot();
    ASSERT_TRUE(desktop.drag(QPoint(frame.left() + smoke::kChatPaneLeft + 40, frame.top() + 100),
                             QPoint(frame.right() - 40, frame.top() + 420)));
    // The main window was minimised for the grab and comes back on its own.
    const QString editor = newWindow(alice, beforePicker + QSet<QString>{picker, aliceMain});
    ASSERT_FALSE(editor.isEmpty()) << "the capture editor did not open\n" << qPrintable(alice.output());
    settledShot();
    const QRect box = desktop.geometry(editor);
    const int strokeY = box.top() + (box.height() - 52) / 2 + 10;
    for (int line = 0; line < 3; ++line)
      ASSERT_TRUE(desktop.drag(QPoint(box.left() + box.width() / 5, strokeY + 14 * line),
                               QPoint(box.left() + box.width() * 4 / 5, strokeY + 14 * line + 12)));
    settledShot(QStringLiteral("smoke-summary-editor.png"));
    ASSERT_TRUE(desktop.click(QPoint(box.right() - 30, box.bottom() - 26)));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(editor); }, 15000))
        << "the editor stayed open after send";
  }
};

TEST_F(SmokeSummary, TheSummaryTabListsAlicesOwnTextAndPhotoAndCopiesTheText) {
  const QString aliceMain = startAliceWithBobsChatOpen();
  ASSERT_FALSE(aliceMain.isEmpty());

  // bob writes from his computer; it is in alice's chat before she writes.
  const int bobsBefore = fromBob();
  QString output;
  ASSERT_EQ(smoke::demoSend(environment(),
                            {QStringLiteral("--as"), QStringLiteral("bob"), QStringLiteral("--to"),
                             QStringLiteral("alice"), kFromBob},
                            &output),
            0)
      << qPrintable(output);
  ASSERT_TRUE(testsupport::spinUntil([&] { return fromBob() > bobsBefore; }, 60000)) << "bob's text did not arrive";

  typeAndSend(aliceMain, kFromAlice);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(testsupport::spinUntil([&] { return aliceSent(kText) >= 3; }, 60000))
      << "the service did not take alice's text";
  sendCapturedPhoto(aliceMain);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(testsupport::spinUntil([&] { return aliceSent(kPhoto) == 1; }, 60000))
      << "the service did not take alice's photo\n"
      << qPrintable(alice.output());
  settledShot(QStringLiteral("smoke-summary-chat.png"));

  // The Me window from the tab bar, then its Summary tab.
  ASSERT_TRUE(desktop.focus(aliceMain));
  const QSet<QString> beforeMe = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(desktop.geometry(aliceMain).topLeft() + kMeButton));
  const QString me = newWindow(alice, beforeMe);
  ASSERT_FALSE(me.isEmpty()) << "the Me button opened no window";
  const QRect meFrame = desktop.geometry(me);
  ASSERT_FALSE(meFrame.isEmpty());
  const QImage reminders = settledShot(QStringLiteral("smoke-summary-me.png"));
  ASSERT_TRUE(desktop.click(meFrame.topLeft() + kSummaryTab));
  const QRect list(meFrame.left(), meFrame.top() + kListTop, meFrame.width(), meFrame.height() - kListTop);
  changedShot(reminders, list, QStringLiteral("smoke-summary-page.png"));

  // The rows of the list's top, by the more control hovering shows at each one's right end.
  ASSERT_TRUE(desktop.pointTo(meFrame.topLeft() + QPoint(4, 4)));
  const QImage still = settledShot(QStringLiteral("smoke-summary-page.png"));
  const QRect controls(meFrame.left() + meFrame.width() / 2, list.top(), meFrame.width() / 2 - 4, list.height() - 4);
  const auto moreControls = [&](const QImage& unhovered) {
    QList<QRect> found;
    for (int y = list.top() + 4; y < list.bottom() - 4; y += 8) {
      EXPECT_TRUE(desktop.pointTo(QPoint(meFrame.left() + meFrame.width() / 2, y)));
      const QRect changed = changedIn(unhovered, screenshot(QStringLiteral("smoke-summary-hover.png")), controls);
      if (changed.isEmpty() || changed.height() > 40) continue;
      if (!found.isEmpty() && found.last().intersects(changed.adjusted(0, -4, 0, 4))) continue;
      found.append(changed);
    }
    return found;
  };
  const QList<QRect> mores = moreControls(still);
  ASSERT_FALSE(mores.isEmpty()) << "hovering the cards showed no more control";
  // bob's card is the first (its newest message is the day's newest), its rows oldest first: the
  // texts, then the photo, whose thumbnail is the first colour in the column left of the time.
  const auto photoRow = [&](const QRect& more) {
    const QRect band(meFrame.left() + 40, more.top() - 4, 200, 24);
    return !smoke::pixelsIn(still, band, [](QRgb pixel) {
              const QColor colour(pixel);
              return colour.hsvSaturation() > 80 && colour.value() > 80;
            }).isEmpty();
  };
  const auto photo = std::find_if(mores.begin(), mores.end(), photoRow);
  ASSERT_NE(photo, mores.end()) << "bob's card shows no photo row under its texts";
  const QList<QRect> texts(mores.begin(), photo);

  // Each text row's menu copies its text: the clipboard holds it.
  QStringList copied;
  for (const QRect& more : texts) {
    ASSERT_TRUE(desktop.pointTo(QPoint(meFrame.left() + meFrame.width() / 2, more.center().y())));
    changedShot(still, controls);
    const QSet<QString> shownWindows = desktop.visibleWindows(alice.app);
    ASSERT_TRUE(desktop.click(more.center()));
    const QString menu = newWindow(alice, shownWindows, 10000);
    ASSERT_FALSE(menu.isEmpty()) << "the more control opened no menu";
    settledShot(QStringLiteral("smoke-summary-menu.png"));
    // "item_msg_copy" is the first entry.
    const QString before = clipboardText();
    choose(1);
    ASSERT_FALSE(HasFatalFailure());
    QString now;
    EXPECT_TRUE(testsupport::spinUntil([&] { return (now = clipboardText()) != before && !now.isEmpty(); }, 10000))
        << "copying left the clipboard as it was";
    copied.append(now);
  }
  EXPECT_EQ(copied, kHistoryFromAlice + QStringList{kFromAlice})
      << "bob's card holds alice's own texts, oldest first, and nothing of bob's";
  EXPECT_FALSE(copied.contains(kFromBob));
  screenshot(QStringLiteral("smoke-summary-copied.png"));

  // Under the texts, read down with the wheel: the photo's thumbnail, its red stroke on screen.
  ASSERT_TRUE(desktop.pointTo(list.center()));
  QImage scrolled;
  for (int step = 0; step < 12 && redPixels(scrolled, list) <= 20; ++step) {
    const QImage before = screenshot(QStringLiteral("smoke-summary-photo.png"));
    ASSERT_TRUE(desktop.xdotool({QStringLiteral("click"), QStringLiteral("5")}));
    scrolled = changedShot(before, list, QStringLiteral("smoke-summary-photo.png"), 5000);
  }
  ASSERT_GT(redPixels(scrolled, list), 20) << "the Summary page shows no photo with the red stroke";
  const QRect stroke = smoke::pixelsIn(scrolled, list, [](QRgb pixel) {
    const QColor c(pixel);
    return c.red() > 160 && c.green() < 90 && c.blue() < 90;
  });
  EXPECT_LT(stroke.right(), meFrame.left() + meFrame.width() / 2) << "the red is not in a thumbnail's column";

  ASSERT_TRUE(desktop.focus(aliceMain));
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return alice.run.state() == QProcess::NotRunning; }, 30000))
      << qPrintable(alice.output());
}

// Runs only as the child of the test above: the display's clipboard text, written to a file.
TEST(SmokeSummaryChild, Clipboard) {
  const QString path = qEnvironmentVariable(kClipboardVariable);
  if (path.isEmpty()) GTEST_SKIP() << "runs only as the child of the smoke test";
  QClipboard* clipboard = QGuiApplication::clipboard();
  ASSERT_TRUE(clipboard);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(clipboard->text().toUtf8());
}

}  // namespace
