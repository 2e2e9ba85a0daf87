// The painted comment and activity rows and the in-list row: heights for the width, hit tests,
// which links open (web and mail addresses only, through the one checked opener), the context
// menus of one's own and a colleague's comments, copying, reuse, and the time texts.
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>

#include "BoardCardViewTestSupport.h"
#include "NetworkDrain.h"
#include "core/foundation/BundleEx.h"
#include "ui/cells/MessageLinks.h"
#include "ui/kanban/BoardCardViewTable.h"
#include "ui/kanban/BoardCardViewTexts.h"

using namespace cardviewtest;

namespace {

// A comment by someone else gets a contact, whose search key serves as the display name; one's own
// is left without a contact. The time is in milliseconds.
CardReplyPtr reply(qint64 id, const QString& text, bool own) {
  auto made = std::make_shared<CardReply>();
  made->replyId = id;
  made->payload = text;
  made->isSelfReply = own;
  made->createTime = QDateTime::currentMSecsSinceEpoch();
  if (!own) {
    made->contact = std::make_shared<Contact>();
    made->contact->accountName = QStringLiteral("bob");
    made->contact->setSearchKey(QStringLiteral("Bob B"));
  }
  return made;
}

// A null menu gives an empty list, so a missing menu fails a comparison instead of crashing the
// test.
QStringList menuTexts(QMenu* menu) {
  QStringList out;
  if (menu)
    for (QAction* item : menu->actions()) out << item->text();
  return out;
}

// The point in row coordinates over the text's character at `index`.
QPointF pointAt(const CardReplyTableCellView& cell, int index) {
  // Walks right pixel by pixel, 4 below the top of the text, until the text position passes
  // `index`. This works for characters on the first line; if none matches, the default point at
  // the row's origin is returned.
  for (int x = CardReplyTableCellView::kTextInset - 4; x < 2000; ++x) {
    const QPointF point(x, CardReplyTableCellView::kTextTop + 4);
    if (cell.textPositionAt(point) > index) return point;
  }
  return {};
}

}  // namespace

TEST(CardReplyRowTest, HeightFollowsTheWidthAndHitsFindTheParts) {
  CardReplyTableCellView cell;
  // 300 characters, enough to wrap into many lines at the narrow width.
  const QString text = QStringLiteral("word ").repeated(60);
  cell.setReplyData(reply(1, text, false));
  // Lays the text out for a width, and contentViewH holds the result until the next call. That is
  // why each height is read right after its own call.
  cell.updateBubbleHeight(900);
  const int wide = cell.contentViewH();
  cell.updateBubbleHeight(300);
  const int narrow = cell.contentViewH();
  // A third of the width should need about three times the lines. Asking for more than double
  // leaves room for breaks at word ends.
  EXPECT_GT(narrow, wide * 2);
  EXPECT_EQ(cell.rowHeight(), CardReplyTableCellView::kTextTop + narrow + CardReplyTableCellView::kBottomPadding);
  const QFontMetricsF metrics(CardReplyTableCellView::textFont());
  EXPECT_GE(wide, int(metrics.height()));

  // The first point is inside the row but above the text, the second on the first line of text.
  // The last two lie one unit below the row and one left of it, outside in both directions.
  EXPECT_EQ(cell.hitTest({10, 5}), CardReplyTableCellView::Hit::Row);
  EXPECT_EQ(cell.hitTest({100, CardReplyTableCellView::kTextTop + 4.0}), CardReplyTableCellView::Hit::Text);
  EXPECT_EQ(cell.hitTest({100, cell.rowHeight() + 1}), CardReplyTableCellView::Hit::None);
  EXPECT_EQ(cell.hitTest({-1, 10}), CardReplyTableCellView::Hit::None);
}

TEST(CardReplyRowTest, OnlyWebAndMailAddressesOpen) {
  QList<QUrl> opened;
  // Records addresses instead of handing them to the desktop, so the test starts no browser or
  // mail program.
  links::setLinkOpenerForTesting([&](const QUrl& url) { opened << url; });
  struct Case {
    QString text;
    int index;  // a character inside the address
    bool marked;
    bool opens;
  };
  for (const Case& c :
       {Case{"see https://docs.example.com/notes now", 10, true, true}, Case{"see www.example.com now", 8, true, true},
        Case{"see javascript:alert(1) now", 8, false, false}, Case{"see file:///etc/passwd now", 8, false, false}}) {
    opened.clear();
    CardReplyTableCellView cell;
    cell.setReplyData(reply(1, c.text, false));
    cell.updateBubbleHeight(900);
    EXPECT_EQ(cell.links().empty(), !c.marked) << c.text.toStdString();
    QUrl link;
    // The hit test fills `link` when the point is on a marked address. The opener is then called
    // just for that result, as a real click would do.
    const auto hit = cell.hitTest(pointAt(cell, c.index), &link);
    EXPECT_EQ(hit == CardReplyTableCellView::Hit::Link, c.marked) << c.text.toStdString();
    if (hit == CardReplyTableCellView::Hit::Link) links::openLink(link);
    EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.text.toStdString();
  }
  // A marked address that the checked opener refuses stays shut.
  opened.clear();
  // Calls the opener directly, without the marking step, to show that it checks the scheme by
  // itself. Of these two calls just the mail address reaches the recorder, hence the count of 1.
  EXPECT_FALSE(links::openLink(QUrl(QStringLiteral("javascript:alert(1)"))));
  EXPECT_TRUE(links::openLink(QUrl(QStringLiteral("mailto:team@example.com"))));
  EXPECT_EQ(opened.size(), 1);
  // The recorder refers to the local list `opened`, so it has to be removed before that list goes
  // out of scope.
  links::setLinkOpenerForTesting({});
}

TEST(CardReplyRowTest, MenusOfferDeleteOnlyOnOwnCommentsAndCopyInTheText) {
  const QString remove = foundation::localized(kanbancardview::kDelete);
  const QString copy = foundation::localized(kanbancardview::kCopy);
  CardReplyTableCellView own;
  own.setReplyData(reply(7, QStringLiteral("My own remark"), true));
  own.updateBubbleHeight(600);
  const QPointF inText(80, CardReplyTableCellView::kTextTop + 4);
  const QPointF outside(10, 5);
  // Delete depends on whose comment it is, copy on where the click lands. On one's own comment a
  // click outside the text therefore still offers delete.
  EXPECT_EQ(menuTexts(own.createMenuItems(outside).get()), QStringList{remove});
  EXPECT_EQ(menuTexts(own.createMenuItems(inText).get()), (QStringList{remove, copy}));

  CardReplyTableCellView other;
  other.setReplyData(reply(8, QStringLiteral("A colleague's remark"), false));
  other.updateBubbleHeight(600);
  // With no item to offer there is no menu at all, rather than an empty one.
  EXPECT_EQ(other.createMenuItems(outside), nullptr);
  std::unique_ptr<QMenu> menu = other.createMenuItems(inText);
  ASSERT_EQ(menuTexts(menu.get()), QStringList{copy});
  menu->actions().at(0)->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("A colleague's remark"));
  // The end is exclusive: positions 2 to 10 of "A colleague's remark" are the nine letters of
  // "colleague". With a selection copy takes that part; without one, as above, the whole text.
  other.setSelection(2, 11);
  // The temporary menu lives until the end of this statement, so its action is still valid when
  // triggered.
  other.createMenuItems(inText)->actions().at(0)->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("colleague"));

  // Reused for an activity entry: no delete item, no links.
  auto log = std::make_shared<BoardActivityLog>();
  log->logId = 55;
  // Uses the cell that showed one's own comment. Its reply must be dropped, or the delete item
  // would remain, and the reuse key becomes the log id as text.
  own.setupLogData(log, QStringLiteral("moved https://example.com"));
  own.updateBubbleHeight(600);
  EXPECT_EQ(own.replyData(), nullptr);
  EXPECT_TRUE(own.links().empty());
  EXPECT_EQ(menuTexts(own.createMenuItems(inText).get()), QStringList{copy});
  EXPECT_EQ(own.reuseKey(), QStringLiteral("55"));
}

TEST(CardReplyRowTest, TheTimeTextNamesTheDayOnlyBeforeToday) {
  // A fixed present, passed in, keeps the result independent of the day the test runs.
  const QDateTime now(QDate(2027, 3, 10), QTime(15, 0));
  const auto at = [](const QDateTime& time) { return double(time.toSecsSinceEpoch()); };
  EXPECT_EQ(CardReplyTableCellView::commentTimeText(at(QDateTime(QDate(2027, 3, 10), QTime(9, 5))), now),
            QStringLiteral("09:05"));
  // The calendar day counts, not the hours passed: 23:40 the evening before is just 15 hours 20
  // minutes before `now`, yet it is named as yesterday.
  EXPECT_EQ(CardReplyTableCellView::commentTimeText(at(QDateTime(QDate(2027, 3, 9), QTime(23, 40))), now),
            foundation::localized(QStringLiteral("date_yesterday")) + QStringLiteral(" 23:40"));
  const QString older = CardReplyTableCellView::commentTimeText(at(QDateTime(QDate(2027, 1, 2), QTime(8, 0))), now);
  // Before yesterday the date follows the system's short format, so the expected text is built
  // with the same locale.
  EXPECT_EQ(older, QLocale::system().toString(QDate(2027, 1, 2), QLocale::ShortFormat) + QStringLiteral(" 08:00"));
}

TEST(CardReplyRowTest, AUserWithoutADisplayNameGetsU) {
  CardReplyTableCellView cell;
  auto nameless = reply(9, QStringLiteral("hi"), false);
  nameless->contact->setSearchKey(QStringLiteral(""));
  cell.setReplyData(nameless);
  EXPECT_EQ(cell.initial(), QStringLiteral("U"));
}

TEST_F(BoardCardViewTest, TheTableHitsRowsAndOpensLinksOnRelease) {
  QList<QUrl> opened;
  links::setLinkOpenerForTesting([&](const QUrl& url) { opened << url; });
  Recorder recorder;
  BoardCardView view;
  recorder.attach(view);
  view.setKanban(kanban());
  view.updateCard(card(), false);
  show(view);
  BoardCardViewTable* table = view.leftTableView;
  // Each painted row is as high as its cell says.
  for (int row = 2; row < 5; ++row)
    EXPECT_EQ(table->rowRect(row).height(), int(std::ceil(table->cellForRow(row)->rowHeight()))) << row;
  CardReplyTableCellView* first = table->cellForRow(2);
  // pointAt answers in the cell's own coordinates. Adding the row's top left corner turns them
  // into those of the viewport, which the mouse events use.
  const QPoint onLink =
      (pointAt(*first, first->text().indexOf(QStringLiteral("docs")) + 2) + table->rowRect(2).topLeft()).toPoint();
  ASSERT_EQ(table->rowAt(onLink), 2);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, onLink);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].host(), QStringLiteral("docs.example.com"));
  // A click on the text of another row opens nothing.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                    table->rowRect(3).topLeft() + QPoint(80, CardReplyTableCellView::kTextTop + 4));
  EXPECT_EQ(opened.size(), 1);
  links::setLinkOpenerForTesting({});

  // The in-list row's button asks for the lists, except on an archived card.
  QTest::mouseClick(static_cast<QWidget*>(view.inListCell()->inListButton), Qt::LeftButton);
  ASSERT_NE(view.positionMenu(), nullptr);
  EXPECT_TRUE(view.positionMenu()->isVisible());
  EXPECT_EQ(view.positionMenu()->actions().size(), 3);
  view.positionMenu()->close();
  // The closed menu still exists, so two checks are needed for the archived card: the pointer is
  // unchanged, so no new menu was made, and the old one was not shown again.
  const QMenu* before = view.positionMenu();
  view.updateCard(card([](QJsonObject& data) { data.insert("isArchive", 1); }), false);
  QTest::mouseClick(static_cast<QWidget*>(view.inListCell()->inListButton), Qt::LeftButton);
  EXPECT_EQ(view.positionMenu(), before);
  EXPECT_FALSE(view.positionMenu()->isVisible());
  // Opening a link or the list menu is handled inside the view; without a choice from the menu
  // nothing is reported outside.
  EXPECT_TRUE(recorder.events.isEmpty());
}
