// The card row: heights from the card alone, what the setup shows, wheel and click routing, and
// the cover picture that arrives late.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

#include "KanbanTestCards.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/kanban/BoardTagCollectionViewItem.h"
#include "ui/kanban/CardCell.h"

using namespace kanbantest;

namespace {

constexpr double kWidth = 272;

// Fixes the language, since the date tests compare English text, and keeps the shared cover hook
// so that a test may replace it.
class CardCellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BundleEx::setLanguage(QStringLiteral("en"));
    saved_ = CardCell::coverBytesFetch();
  }
  // Runs after a failed ASSERT too, so a hook that refers to a test's local variables does not
  // reach the next test.
  void TearDown() override { CardCell::coverBytesFetch() = saved_; }
  CardCell::CoverBytesFetch saved_;
};

// The title's width is the row's less 64, here 272 - 64 = 208. The 64 is not scaled in the small
// size; the font alone changes.
double titleHeight(const QString& title, bool small) {
  return CardCell::calculateHeightWithTitle(title, CardCell::titleFont(small), std::floor(std::ceil(kWidth) - 64));
}

TEST_F(CardCellTest, HeightsFollowTheCardsParts) {
  const QString title = QStringLiteral("Prepare the release notes");
  struct Case {
    const char* name;
    std::function<void(CardData&)> fill;
    // What the parts add to 28 × s + title + 8 × s, in the normal and the small size.
    double extraNormal;
    double extraSmall;
  };
  // Rows of content scale by 0.6 (26 to 15.6, 38 to 22.8), while the covers stay at 52 and 170. A
  // card with a due date, files or a checklist but no assignee gets a further 8 that is not
  // scaled. With an assignee the 38 takes its place, so the last case adds 26 + 26 + 38 = 90 and
  // no extra 8.
  const std::vector<Case> cases = {
      {"bare", [](CardData&) {}, 0, 0},
      {"due only: the member term adds 8 unscaled", [](CardData& c) { c.expire = dueIn(3600); }, 26 + 8, 15.6 + 8},
      {"attachment only", [](CardData& c) { c.cardFiles = {file("obj-1", "a.pdf")}; }, 26 + 8, 15.6 + 8},
      {"cached checklist count", [](CardData& c) { c.checklistCount = 3; }, 26 + 8, 15.6 + 8},
      {"assignee only", [](CardData& c) { c.delegateContacts = {person("ann", "Ann")}; }, 38, 22.8},
      {"colour cover", [](CardData& c) { c.coverObjectID = QStringLiteral("7"); }, 52, 52},
      {"cover colour out of the palette", [](CardData& c) { c.coverObjectID = QStringLiteral("20"); }, 52, 52},
      {"cover 0 is none", [](CardData& c) { c.coverObjectID = QStringLiteral("0"); }, 0, 0},
      {"picture cover", [](CardData& c) { c.coverObjectID = QStringLiteral("abc-picture-key"); }, 170, 170},
      {"due, files, members",
       [](CardData& c) {
         c.expire = dueIn(3600);
         c.cardFiles = {file("obj-1", "a.pdf")};
         c.delegateContacts = {person("ann", "Ann")};
       },
       26 + 26 + 38, 15.6 + 15.6 + 22.8},
  };
  for (const auto& item : cases) {
    for (const bool small : {false, true}) {
      CardData card;
      card.title = title;
      item.fill(card);
      const double s = small ? 0.6 : 1.0;
      // The sum is rounded up once, not part by part. A bare card in the small size is the ceiling
      // of 16.8 + title + 4.8; rounding the parts first could come out a pixel higher.
      const double expected =
          std::ceil(28 * s + titleHeight(title, small) + 8 * s + (small ? item.extraSmall : item.extraNormal));
      EXPECT_DOUBLE_EQ(CardCell::calculateCellHeightWithCard(card, kWidth, small), expected)
          << item.name << (small ? " small" : " normal");
    }
  }
}

TEST_F(CardCellTest, LabelRowsWrapAtTheAvailableWidth) {
  CardData card;
  card.title = QStringLiteral("Labels");
  const BoardTag urgent = *tag(QStringLiteral("Urgent"), 19);
  const double chip = BoardTagCollectionViewItem::getCellWidth(urgent, true);
  ASSERT_GT(chip, 17);
  // As many chips as fit one row of the normal size, then one more: a second row.
  const double available = kWidth - 56;
  // A row of n chips has n - 1 gaps of 8, so n × chip + (n - 1) × 8 must fit, which gives this
  // quotient. With chips of 60 and 216 available it is 224 / 68, cut to 3: three take 196, while a
  // fourth would need 264.
  const int perRow = int((available + 8) / (chip + 8));
  for (int i = 0; i < perRow; ++i) card.tags << tag(QStringLiteral("Urgent"), 19);
  CardData plain;
  plain.title = card.title;
  const double bare = CardCell::calculateCellHeightWithCard(plain, kWidth, false);
  // The first row of labels costs its 26 and a margin of 8.
  EXPECT_DOUBLE_EQ(CardCell::calculateCellHeightWithCard(card, kWidth, false), bare + 8 + 26);
  card.tags << tag(QStringLiteral("Urgent"), 19);
  // One label too many starts a second row with its own 26 and a gap of 8, so the labels now add
  // 68 in place of 34.
  EXPECT_DOUBLE_EQ(CardCell::calculateCellHeightWithCard(card, kWidth, false), bare + 8 + 26 + 26 + 8);
  // The small size measures the chips at 0.6: the same labels fit more per row.
  EXPECT_DOUBLE_EQ(CardCell::tagStripHeight(card.tags, kWidth - 56 * 0.6, 0.6), 0.6 * 8 + 0.6 * 26);
  // Without labels the margin goes too, so a card without them has no empty strip.
  EXPECT_DOUBLE_EQ(CardCell::tagStripHeight({}, kWidth, 1), 0);
}

TEST_F(CardCellTest, TitlesAreMeasuredToFourLines) {
  const QFont font = CardCell::titleFont(false);
  const QString line = QStringLiteral("word ");
  QString five;
  // Lines of a width that wraps: measure one line's height first.
  const double one = CardCell::calculateHeightWithTitle(QStringLiteral("x"), font, 200);
  ASSERT_GT(one, 0);
  // A thousand characters wrap to far more than four lines at this width, so the cap decides the
  // height and not the text.
  for (int i = 0; i < 200; ++i) five += line;
  const double capped = CardCell::calculateHeightWithTitle(five, font, 200);
  // A pixel of tolerance for each line, because the height of several lines need not be an exact
  // multiple of a single one.
  EXPECT_NEAR(capped, 4 * one, 4);
  EXPECT_NEAR(CardCell::calculateHeightWithContent(five, font, 200), 3 * one, 3);
  // An empty title takes no height at all, not that of one blank line.
  EXPECT_EQ(CardCell::calculateHeightWithTitle(QString(), font, 200), 0);
  EXPECT_EQ(CardCell::titleFont(true).pixelSize(), 10);  // 17 × 0.6 on whole pixels
  // 7.8 becomes 8, so the size is rounded to the nearest pixel; cutting it off would give 7.
  EXPECT_EQ(CardCell::dateFont(true).pixelSize(), 8);    // 13 × 0.6
}

TEST_F(CardCellTest, SetupCountsTheChecklistAndFillsTheCounters) {
  // The helper needs its namespace here, because the new variable of the same name already hides
  // it in its own initializer.
  auto card = kanbantest::card(QStringLiteral("Counters"));
  card->checkList = {todo(true), todo(false), todo(true), todo(false), todo(false)};
  card->cardFiles = {file("obj-1", "a.pdf"), file("obj-2", "b.png"), file("obj-3", "c.txt")};
  CardCell cell;
  cell.setupWithCard(card, kWidth, false);
  // The setup writes the counts into the card it was given, not just into the cell, so they are
  // there for the next use.
  EXPECT_EQ(card->checklistCount, 5);
  EXPECT_EQ(card->checklistFinishedCount, 2);
  EXPECT_TRUE(cell.file1().visible);
  EXPECT_EQ(cell.file1().text, QStringLiteral("3"));
  EXPECT_EQ(cell.file1().iconName, QStringLiteral("icon_chat_file"));
  // With both present, attachments take the first slot and the checklist the second, as finished
  // items over the total.
  EXPECT_EQ(cell.file2().text, QStringLiteral("2/5"));
  EXPECT_EQ(cell.file2().iconName, QStringLiteral("icon_kanban_kanbancheck"));

  // Checklist only: the progress takes the first slot. Cached counts are used as they stand.
  auto list = kanbantest::card(QStringLiteral("Checklist"), 2);
  list->checkList = {todo(true)};
  // A recount of the single finished item would read 1/1. The 2/5 expected below shows that a
  // count already on the card wins over its list.
  list->checklistCount = 5;
  list->checklistFinishedCount = 2;
  cell.setupWithCard(list, kWidth, false);
  EXPECT_EQ(cell.file1().text, QStringLiteral("2/5"));
  EXPECT_FALSE(cell.file2().visible);

  auto bare = kanbantest::card(QStringLiteral("Bare"), 3);
  // The cell still held the previous card's counter, so this also checks that a setup hides what
  // the new card lacks.
  cell.setupWithCard(bare, kWidth, false);
  EXPECT_FALSE(cell.file1().visible);
  EXPECT_FALSE(cell.file2().visible);
  EXPECT_FALSE(cell.dateVisible());
  EXPECT_EQ(bare->checklistCount, 0);
}

TEST_F(CardCellTest, DueDatesAndOverdue) {
  auto card = kanbantest::card(QStringLiteral("Due"));
  CardCell cell;
  card->expire = dueIn(-3600);
  cell.setupWithCard(card, kWidth, false);
  EXPECT_TRUE(cell.overdue());
  // The card's due time is in milliseconds and the date is made from whole seconds.
  const QString date = QDateTime::fromSecsSinceEpoch(*card->expire / 1000).toString(QStringLiteral("yyyy/MM/dd HH:mm"));
  EXPECT_EQ(cell.dateText(), QStringLiteral("Overdue ") + date);

  card->expire = dueIn(86400);
  cell.setupWithCard(card, kWidth, false);
  EXPECT_FALSE(cell.overdue());
  EXPECT_EQ(cell.dateText(), QDateTime::fromSecsSinceEpoch(*card->expire / 1000).toString("yyyy/MM/dd HH:mm"));

  card->expire = 500;  // below a second: the pill with no text, never overdue
  // In whole seconds 500 / 1000 is 0. The value is present, so the pill is shown, but it does not
  // count as a date.
  cell.setupWithCard(card, kWidth, false);
  EXPECT_TRUE(cell.dateVisible());
  EXPECT_FALSE(cell.overdue());
  EXPECT_TRUE(cell.dateText().isEmpty());
}

TEST_F(CardCellTest, CoversAndAvatars) {
  CardCell cell;
  auto card = kanbantest::card(QStringLiteral("Cover"));
  card->coverObjectID = QStringLiteral("7");
  cell.setupWithCard(card, kWidth, false);
  EXPECT_EQ(cell.coverHeight(), 52);
  EXPECT_EQ(cell.coverColor(), BoardTagCollectionViewItem::paletteColor(7));
  EXPECT_TRUE(cell.coverColor().isValid());
  card->coverObjectID = QStringLiteral("20");
  cell.setupWithCard(card, kWidth, false);
  EXPECT_EQ(cell.coverHeight(), 52);
  // The cell had a valid colour a moment ago. A number outside the palette must clear it and still
  // keep the 52 high band, which the height calculation counts as well.
  EXPECT_FALSE(cell.coverColor().isValid());

  for (int i = 0; i < 8; ++i) card->delegateContacts << person(QStringLiteral("user%1").arg(i), "User");
  cell.setupWithCard(card, kWidth, false);
  // Eight contacts were added and the strip stops at six.
  ASSERT_EQ(cell.members().size(), 6u);
  EXPECT_EQ(cell.members()[0].size(), 30);
  EXPECT_EQ(cell.members()[0].tooltip(), QStringLiteral("User"));
  EXPECT_TRUE(cell.members()[0].showsInitials());
  // No photo: the avatar answer has no image and the initials stay.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(cell.members()[0].showsInitials());
  // Having an image and showing initials do not exclude each other, so a null check on the image
  // does not tell whether there is a photo.
  EXPECT_FALSE(cell.members()[0].image().isNull());
  cell.setupWithCard(card, kWidth, true);
  EXPECT_EQ(cell.members()[0].size(), 18);
  // Half of the size (30 × 0.6 = 18), which makes the avatar round.
  EXPECT_EQ(cell.members()[0].cornerRadius(), 9);
}

TEST_F(CardCellTest, WheelAndRightClickRouting) {
  CardCell cell;
  auto card = kanbantest::card(QStringLiteral("Wheel"));
  for (int i = 0; i < 6; ++i) card->delegateContacts << person(QStringLiteral("u%1").arg(i), "U");
  cell.setupWithCard(card, 150, false);  // six avatars do not fit: the strip scrolls
  const QRect row(0, 0, 150, int(CardCell::calculateCellHeightWithCard(*card, 150, false)));
  // The delta is the angle in Qt's units, 120 to a notch. The event lives on the stack of this
  // call, so a handler must not keep the pointer.
  auto wheel = [&](QPointF at, QPoint delta) {
    QWheelEvent event(at, at, QPoint(), delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    return cell.scrollWheel(&event, row);
  };
  // A point near the card's corner, away from the member strip, so that these turns are routed by
  // the card itself.
  const QPointF onCard = cell.cardRect(row).topLeft() + QPointF(20, 10);
  // Without a sideways handler (the archive view) sideways turns are dropped.
  EXPECT_EQ(wheel(onCard, QPoint(-120, 0)), CardCell::Wheel::Dropped);
  EXPECT_EQ(wheel(onCard, QPoint(0, -120)), CardCell::Wheel::PassToList);
  // Equal notches one after another still scroll the list.
  EXPECT_EQ(wheel(onCard, QPoint(0, -120)), CardCell::Wheel::PassToList);
  int sideways = 0;
  cell.didScrollHorizontally = [&](QWheelEvent*) { ++sideways; };
  EXPECT_EQ(wheel(onCard, QPoint(-120, 0)), CardCell::Wheel::Sideways);
  EXPECT_EQ(sideways, 1);
  EXPECT_EQ(cell.positionAxisX(), -120);

  const QPointF onStrip = cell.memberStripRect(row).center();
  // Makes sure that the point is on the strip; otherwise the checks after it would be testing the
  // card's routing again.
  ASSERT_EQ(cell.hitTest(row, onStrip.toPoint()), CardCell::Hit::MemberStrip);
  EXPECT_EQ(wheel(onStrip, QPoint(-120, 0)), CardCell::Wheel::ScrolledStrip);
  EXPECT_GT(cell.memberScrollOffset(), 0);
  // The strip used this turn itself, so the sideways handler was not called a second time.
  EXPECT_EQ(sideways, 1);
  EXPECT_EQ(wheel(onStrip, QPoint(0, 120)), CardCell::Wheel::PassToList);  // vertical: the list's

  int rightClicks = 0;
  QMouseEvent press(QEvent::MouseButtonPress, onCard, onCard, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  cell.rightMouseDown(&press);  // no handler: ignored
  cell.didRightClick = [&](QMouseEvent*) { ++rightClicks; };
  cell.rightMouseDown(&press);
  EXPECT_EQ(rightClicks, 1);

  cell.setSelectMode(true);
  // Asked for after the mode change, because the card's rectangle is compared with the box in the
  // select mode layout.
  const QRectF box = cell.selectBoxRect(row);
  EXPECT_EQ(cell.hitTest(row, box.center().toPoint()), CardCell::Hit::SelectBox);
  // The box lies wholly left of the card, so one point cannot belong to both.
  EXPECT_LT(box.right(), cell.cardRect(row).left());
}

TEST_F(CardCellTest, LateCoverShowsOnlyWhileItIsTheCellsCover) {
  // Keeps the unanswered completions by object id, which lets the test choose when and in what
  // order the pictures arrive.
  std::map<QString, std::function<void(const std::optional<QByteArray>&)>> waiting;
  CardCell::coverBytesFetch() = [&](const QString& objectID, std::optional<qint64> creator,
                                    std::function<void(const std::optional<QByteArray>&)> done) {
    EXPECT_EQ(creator, 7);
    waiting[objectID] = std::move(done);
  };
  auto first = kanbantest::card(QStringLiteral("First"), 1);
  first->cardFiles = {file("picture-one", "one.png")};
  first->coverObjectID = QStringLiteral("picture-one");
  auto second = kanbantest::card(QStringLiteral("Second"), 2);
  second->cardFiles = {file("picture-two", "two.jpg"), file("picture-x", "x.pdf")};
  second->coverObjectID = QStringLiteral("picture-two");

  CardCell cell;
  int repaints = 0;
  cell.needsDisplay = [&] { ++repaints; };
  cell.setupWithCard(first, kWidth, false);
  cell.setupWithCard(second, kWidth, false);  // the row is reused before the first picture came
  // Reusing the row does not withdraw the first request. Its answer will still come, so the cell
  // has to recognise it as out of date.
  ASSERT_EQ(waiting.size(), 2u);
  waiting["picture-one"](pngBytes(QSize(800, 400), Qt::red));
  ASSERT_TRUE(testsupport::drain());
  // Checked after the queue has been drained, so a late picture had its chance to appear wrongly.
  EXPECT_TRUE(cell.coverImage().isNull());
  EXPECT_EQ(repaints, 0);

  waiting["picture-two"](pngBytes(QSize(1600, 400), Qt::blue));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !cell.coverImage().isNull(); }));
  // Exactly one repaint: the discarded picture caused none and the right one asks once.
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(cell.coverImage().pixelColor(0, 0), QColor(Qt::blue));
  // Decoded at the band's size, not the file's: 170 high, as wide as the aspect gives.
  EXPECT_EQ(cell.coverImage().height(), int(170 * qApp->devicePixelRatio()));
  // At 170 high a picture of 1600 × 400 is 680 wide on a display with ratio 1, so large files do
  // not stay in memory at full size.
  EXPECT_LT(cell.coverImage().width(), 1600);

  // A picture attachment id that is not one of the card's pictures is not asked for.
  waiting.clear();
  auto lost = kanbantest::card(QStringLiteral("Lost"), 3);
  lost->cardFiles = {file("picture-x", "x.pdf")};
  lost->coverObjectID = QStringLiteral("picture-x");
  cell.setupWithCard(lost, kWidth, false);
  EXPECT_TRUE(waiting.empty());
  // The band keeps its height without a picture, because the height follows the cover id alone. If
  // it shrank here, the row would no longer match the height calculated for it.
  EXPECT_EQ(cell.coverHeight(), 170);
  EXPECT_TRUE(cell.coverImage().isNull());
}

}  // namespace
