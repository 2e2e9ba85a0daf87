// Moments in the real program. bob and carol each post a moment to their friends from their own
// computers (scripts/demo-send.sh --moment); alice's tab-bar Moment button opens her feed, which
// shows both cards, carol's newer one first (each card's initial on its author's colour). She
// likes carol's with the card's Like button: the heart turns red and the service holds her like;
// the card's like count then opens the likes window, which lists her.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "SmokeFixture.h"
#include "SmokeSend.h"
#include "core/foundation/AvatarColors.h"

namespace {

// The tab bar's Moment entry, from the main window's bottom left corner; Kanban stands above it
// once the service's settings allow moments.
constexpr int kTabbarMiddle = 36;
constexpr int kMomentFromBottom = 222;
constexpr int kKanbanFromBottom = 282;
// The demo accounts' user ids, and the colours their initials stand on in the feed (by account
// name, as in every other window).
const QString kAliceId = QStringLiteral("9101");
const QString kBobId = QStringLiteral("9102");
const QString kCarolId = QStringLiteral("9103");
const QColor kBobColour(QLatin1Char('#') + foundation::personAvatarColorHex(QStringLiteral("bob")));
const QColor kCarolColour(QLatin1Char('#') + foundation::personAvatarColorHex(QStringLiteral("carol")));
// A liked card's heart.
const QColor kLikedHeart(0xFF, 0x4D, 0x6A);
// The line over each card's Like / Comment bar (the cards' grey), 16 points in from the card's
// sides; the bar under it is 44 points high and the counts line above it 32.
const QColor kBarLine(0xE6, 0xE9, 0xF2);
constexpr int kBarLineInset = 16;
constexpr int kBarHeight = 44;
constexpr int kCountsHeight = 32;
constexpr int kShortestBarLine = 300;
const QString kBobsMoment = QStringLiteral("Sunrise at the lake");
const QString kCarolsMoment = QStringLiteral("Fresh bread at the corner bakery");

// One card's bar line on the screen: its left end, its length and its row.
struct BarLine {
  int left = 0;
  int width = 0;
  int y = 0;
  QPoint like() const { return {left - kBarLineInset + (width + 2 * kBarLineInset) / 4, y + kBarHeight / 2}; }
  QPoint likeCount() const { return {left + 8, y - kCountsHeight / 2}; }
  QRect bar() const { return {left - kBarLineInset, y + 1, width + 2 * kBarLineInset, kBarHeight}; }
};

bool isBarLine(QRgb pixel) {
  return QColor(pixel) == kBarLine;
}

// The cards' bar lines in `area` of the shot, top to bottom: long one-pixel runs of the cards'
// grey (the filled search-like field above the feed is thicker and so left out).
QList<BarLine> barLines(const QImage& shot, const QRect& area) {
  QList<BarLine> lines;
  for (int y = area.top() + 1; y < area.bottom(); ++y) {
    int x = area.left();
    while (x <= area.right()) {
      if (!isBarLine(shot.pixel(x, y))) {
        ++x;
        continue;
      }
      const int start = x;
      while (x <= area.right() && isBarLine(shot.pixel(x, y))) ++x;
      const int middle = (start + x) / 2;
      if (x - start >= kShortestBarLine && !isBarLine(shot.pixel(middle, y - 1)) &&
          !isBarLine(shot.pixel(middle, y + 1)))
        lines.append({start, x - start, y});
    }
  }
  return lines;
}

class SmokeMoments : public smoke::SmokeTest {
 protected:
  // The user ids that like the author's moments, as the emulator keeps them (its state file,
  // written soon after each change).
  QStringList likesOfMomentsBy(const QString& authorId) const {
    QFile file(emulatorDir() + QStringLiteral("/state.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QJsonObject notes = QJsonDocument::fromJson(file.readAll())
                                  .object()
                                  .value(QStringLiteral("posts"))
                                  .toObject()
                                  .value(QStringLiteral("notes"))
                                  .toObject();
    QStringList likers;
    for (const QJsonValue& entry : notes.value(QStringLiteral("entries")).toArray()) {
      const QJsonObject note = entry.toArray().at(1).toObject();
      if (note.value(QStringLiteral("owner")).toVariant().toString() != authorId) continue;
      for (const QJsonValue& like :
           note.value(QStringLiteral("likes")).toObject().value(QStringLiteral("entries")).toArray())
        likers << like.toArray().at(0).toVariant().toString();
    }
    return likers;
  }

  int momentsBy(const QString& authorId) const {
    QFile file(emulatorDir() + QStringLiteral("/state.json"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QJsonObject notes = QJsonDocument::fromJson(file.readAll())
                                  .object()
                                  .value(QStringLiteral("posts"))
                                  .toObject()
                                  .value(QStringLiteral("notes"))
                                  .toObject();
    int count = 0;
    for (const QJsonValue& entry : notes.value(QStringLiteral("entries")).toArray())
      count += entry.toArray().at(1).toObject().value(QStringLiteral("owner")).toVariant().toString() == authorId;
    return count;
  }

  void posts(const QString& account, const QString& text) {
    QString output;
    ASSERT_EQ(
        smoke::demoSend(environment(), {QStringLiteral("--as"), account, QStringLiteral("--moment"), text}, &output), 0)
        << qPrintable(output);
  }

  // Waits up to `timeoutMs` for the feed to show two cards, then photographs it settled as `shotName`
  // and returns the bar lines under its cards (two, or the test fails).
  QList<BarLine> twoCards(const QString& feed, const QString& shotName, int timeoutMs, const char* missing,
                          QImage& shot) {
    QList<BarLine> lines;
    EXPECT_TRUE(testsupport::spinUntil(
        [&] {
          shot = screenshot(shotName);
          lines = barLines(shot, desktop.geometry(feed));
          return lines.size() >= 2;
        },
        timeoutMs))
        << missing << " (" << qPrintable(shotName) << ")\n"
        << qPrintable(alice.output());
    shot = settledShot(shotName);
    lines = barLines(shot, desktop.geometry(feed));
    EXPECT_EQ(lines.size(), 2) << qPrintable(shotName);
    return lines;
  }
};

TEST_F(SmokeMoments, FriendsMomentsShowInTheFeedWhereALikeGoesUpAndListsItsLiker) {
  QString password, code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  const QString main = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(main.isEmpty());
  ASSERT_TRUE(testsupport::spinUntil([&] { return tabEntryShown(main, kKanbanFromBottom); }, 60000))
      << "the Moment entry did not show (smoke-tabbar.png)";

  // bob's moment, then carol's, each from their own computer.
  posts(QStringLiteral("bob"), kBobsMoment);
  ASSERT_FALSE(HasFatalFailure());
  posts(QStringLiteral("carol"), kCarolsMoment);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(testsupport::spinUntil([&] { return momentsBy(kBobId) == 1 && momentsBy(kCarolId) == 1; }, 30000))
      << "the service does not hold both moments";

  // Her feed shows two cards, carol's newer one first.
  ASSERT_TRUE(desktop.focus(main));
  const QRect frame = desktop.geometry(main);
  const QString feed = windowAfterClick(
      alice, QPoint(frame.left() + kTabbarMiddle, frame.bottom() + 1 - kMomentFromBottom), QStringLiteral("Moment"));
  ASSERT_FALSE(feed.isEmpty()) << "no Moment window\n" << qPrintable(alice.output());
  QImage shot;
  const QList<BarLine> lines =
      twoCards(feed, QStringLiteral("smoke-moments-feed.png"), 60000, "the feed did not show two cards", shot);
  ASSERT_FALSE(HasFailure());
  const QRect window = desktop.geometry(feed);
  const QRect firstCard(window.left(), window.top() + 40, window.width(), lines[0].y - window.top() - 40);
  const QRect secondCard(window.left(), lines[0].y + kBarHeight, window.width(), lines[1].y - lines[0].y - kBarHeight);
  EXPECT_FALSE(smoke::findColour(shot, firstCard, kCarolColour, 6).isNull()) << "carol's card is not first";
  EXPECT_FALSE(smoke::findColour(shot, secondCard, kBobColour, 6).isNull()) << "bob's card is not second";
  EXPECT_TRUE(smoke::findColour(shot, lines[0].bar(), kLikedHeart, 30).isNull()) << "liked before she liked it";

  // She likes carol's: the heart turns red and the service holds her like of carol's moment only.
  ASSERT_TRUE(desktop.click(lines[0].like()));
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        shot = screenshot(QStringLiteral("smoke-moments-liked.png"));
        return !smoke::findColour(shot, lines[0].bar(), kLikedHeart, 30).isNull();
      },
      30000))
      << "the heart did not turn (smoke-moments-liked.png)";
  ASSERT_TRUE(testsupport::spinUntil([&] { return likesOfMomentsBy(kCarolId) == QStringList{kAliceId}; }, 30000))
      << "the service holds no like of hers";
  settledShot(QStringLiteral("smoke-moments-liked.png"));
  EXPECT_TRUE(likesOfMomentsBy(kBobId).isEmpty());

  // The card's like count opens the likes window, titled with the count; it lists her.
  const QString likes = windowAfterClick(alice, lines[0].likeCount(), QStringLiteral("1 "));
  ASSERT_FALSE(likes.isEmpty()) << "no likes window\n" << qPrintable(alice.output());
  // One like: the singular, never "1 Likes".
  EXPECT_EQ(desktop.title(likes).section(QStringLiteral(" \u2014 "), 0, 0), QStringLiteral("1 Like"))
      << qPrintable(desktop.title(likes));
  const QImage likesShot = settledShot(QStringLiteral("smoke-moments-likes.png"));
  // Her initial stands on her account's colour in the list, as in her chat list.
  const QColor hers(QLatin1Char('#') +
                    foundation::avatarColorHex(foundation::avatarTextNumber(QStringLiteral("alice"))));
  EXPECT_FALSE(smoke::findColour(likesShot, desktop.geometry(likes), hers, 6).isNull())
      << "the likes window does not list her (smoke-moments-likes.png)";
}

}  // namespace

namespace {

// alice's feed is open with bob's moment when carol posts one: without reopening the window,
// carol's card comes on top of bob's.
TEST_F(SmokeMoments, AMomentPostedWhileTheFeedIsOpenShowsOnTop) {
  QString password, code;
  startFirstClient(password, code);
  ASSERT_FALSE(HasFatalFailure());
  const QString main = signedInClient(alice, QStringLiteral("alice"), password, code);
  ASSERT_FALSE(main.isEmpty());
  ASSERT_TRUE(testsupport::spinUntil([&] { return tabEntryShown(main, kKanbanFromBottom); }, 60000))
      << "the Moment entry did not show (smoke-tabbar.png)";
  posts(QStringLiteral("bob"), kBobsMoment);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(testsupport::spinUntil([&] { return momentsBy(kBobId) == 1; }, 30000));

  ASSERT_TRUE(desktop.focus(main));
  const QRect frame = desktop.geometry(main);
  const QString feed = windowAfterClick(
      alice, QPoint(frame.left() + kTabbarMiddle, frame.bottom() + 1 - kMomentFromBottom), QStringLiteral("Moment"));
  ASSERT_FALSE(feed.isEmpty()) << "no Moment window\n" << qPrintable(alice.output());
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        return barLines(screenshot(QStringLiteral("smoke-moments-open.png")), desktop.geometry(feed)).size() == 1;
      },
      60000))
      << "the feed did not show bob's card (smoke-moments-open.png)";

  posts(QStringLiteral("carol"), kCarolsMoment);
  ASSERT_FALSE(HasFatalFailure());
  QImage shot;
  const QList<BarLine> lines = twoCards(feed, QStringLiteral("smoke-moments-new.png"), 90000,
                                        "carol's moment did not show in the open feed", shot);
  ASSERT_FALSE(HasFailure());
  const QRect window = desktop.geometry(feed);
  const QRect firstCard(window.left(), window.top() + 40, window.width(), lines[0].y - window.top() - 40);
  EXPECT_FALSE(smoke::findColour(shot, firstCard, kCarolColour, 6).isNull()) << "carol's card is not on top";
}

}  // namespace
