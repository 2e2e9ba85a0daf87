// The kanban card share bubble: what each kind shows, the time line, sizes counted from what is
// drawn, assignee avatars arriving late, clicks handed to the chat view, and renderings.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFontMetricsF>

#include "EngineTestSupport.h"
#include "KanbanItemsTestSupport.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "ui/cells/IMMessageCardShareItem.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"

using namespace kanbantest;

namespace {

qint64 nowMs() {
  return QDateTime::currentMSecsSinceEpoch();
}

QJsonObject cardEvent(const QString& title, int members, std::optional<qint64> create = std::nullopt,
                      std::optional<qint64> modify = std::nullopt) {
  QJsonObject o{{QStringLiteral("title"), title},
                {QStringLiteral("cardTitle"), title},
                {QStringLiteral("kanbanTitle"), QStringLiteral("Product roadmap")},
                {QStringLiteral("boardTitle"), QStringLiteral("To do")},
                {QStringLiteral("newBoardTitle"), QStringLiteral("In review")},
                {QStringLiteral("cardId"), 7}};
  if (create) o.insert(QStringLiteral("createTime"), *create);
  if (modify) o.insert(QStringLiteral("modifyTime"), *modify);
  if (members > 0) o.insert(QStringLiteral("delegates"), assignees(members));
  return o;
}

std::shared_ptr<IMMessageCardShareItem> cardItem(int kind, const QJsonObject& payload, bool outgoing = false) {
  auto item = std::make_shared<IMMessageCardShareItem>();
  item->type = kind;
  item->setKanbanMessage(payload);
  item->appliesMediaViewMaskAsOutgoing = outgoing;
  item->setTextColor(outgoing ? QColor(Qt::white) : StyleUtil::colorWithHex(QStringLiteral("03071A")));
  return item;
}

class CardShareItemTest : public celltest::CellTest {
 protected:
  KanbanTexts texts;
};

TEST_F(CardShareItemTest, WhatEachKindShows) {
  struct Case {
    int kind;
    bool arrow, time, cardBG;
    QString forward, title;
  };
  const QList<Case> cases = {
      {900, false, true, true, QStringLiteral("Card added to list To do"), QStringLiteral("Ship it")},
      {901, false, true, true, QStringLiteral("Card moved from To do to In review"), QStringLiteral("Ship it")},
      {906, true, true, true, QStringLiteral("Product roadmap"), QStringLiteral("Ship it")},
      {907, false, false, false, QStringLiteral("List To do was renamed In review"), QStringLiteral("In review")},
      {123, true, true, true, QStringLiteral("Product roadmap"), QStringLiteral("Ship it")},
  };
  for (const Case& c : cases) {
    auto item = cardItem(c.kind, cardEvent(QStringLiteral("Ship it"), 0, nowMs()));
    EXPECT_EQ(item->haveArrow(), c.arrow) << c.kind;
    EXPECT_EQ(item->haveTimeString(), c.time) << c.kind;
    EXPECT_EQ(item->showCardBG(), c.cardBG) << c.kind;
    EXPECT_EQ(item->forwardDisplayString(), c.forward) << c.kind;
    EXPECT_EQ(item->getTitleString(), c.title) << c.kind;
    ASSERT_TRUE(item->mediaView());
    const auto& parts = item->parts();
    EXPECT_EQ(parts->arrowImageView.hidden, !c.arrow) << c.kind;
    EXPECT_EQ(parts->timeLabel.hidden, !c.time) << c.kind;
    EXPECT_EQ(parts->cardBackground,
              StyleUtil::colorWithHex(c.cardBG ? QStringLiteral("fafafa") : QStringLiteral("E6E9F2")))
        << c.kind;
    EXPECT_EQ(parts->forwardLabel.frame.left(), c.arrow ? 28 : 8) << c.kind;
    // The card fills the bubble below the arrow's row, and its texts keep 8 points to its bottom.
    const QSizeF size = item->mediaViewDisplaySize();
    EXPECT_EQ(parts->cardView, QRectF(8, 32, size.width() - 16, size.height() - 40)) << c.kind;
    const double lowest = c.time ? parts->timeLabel.frame.bottom() : parts->titleLabel.frame.bottom();
    EXPECT_GE(parts->cardView.bottom(), lowest + 8) << c.kind;
  }
  for (const auto& call : *texts.calls) EXPECT_EQ(call.displayName, QStringLiteral(""));

  // "cardTitle" stands in for a missing "title"; missing texts show empty.
  auto fallback = cardItem(906, {{QStringLiteral("cardTitle"), QStringLiteral("From card")}});
  EXPECT_EQ(fallback->getTitleString(), QStringLiteral("From card"));
  EXPECT_EQ(fallback->forwardDisplayString(), QStringLiteral(""));
  EXPECT_EQ(cardItem(907, {{QStringLiteral("cardTitle"), QStringLiteral("x")}})->getTitleString(), QStringLiteral(""));

  IMMessageCardShareItem none;
  EXPECT_EQ(none.mediaView(), nullptr);
  EXPECT_EQ(none.mediaViewDisplaySize(), QSizeF(0, 0));
  EXPECT_EQ(none.getTimeString(), QStringLiteral(""));
}

TEST_F(CardShareItemTest, TimeLineNamesTheUpdateOnlyWhenThereIsOne) {
  const qint64 created = nowMs() - 10'000;
  const QString createdPart = celltest::tr("%@ created").replace(QStringLiteral("%@"), celltest::tr("Just"));
  const QString updatedAgo =
      celltest::tr("%@ updated")
          .replace(QStringLiteral("%@"), StyleUtil::getCardTimeStringByDate(double((created - 7'200'000) / 1000)));
  struct Case {
    std::optional<qint64> modify;
    QString expected;
  };
  const QList<Case> cases = {{created, createdPart},
                             {std::nullopt, createdPart},
                             {0, createdPart},
                             {created - 7'200'000, updatedAgo + QStringLiteral("; ") + createdPart}};
  for (const Case& c : cases) {
    auto item = cardItem(906, cardEvent(QStringLiteral("t"), 0, created, c.modify));
    EXPECT_EQ(item->getTimeString(), c.expected) << (c.modify ? *c.modify : -1);
  }
}

TEST_F(CardShareItemTest, WidthCountsOnlyTheAvatarsDrawn) {
  const QList<int> counts = {0, 1, 3, 6, 10};
  double noMembersHeight = 0;
  for (int n : counts) {
    auto item = cardItem(906, cardEvent(QStringLiteral("A"), n, nowMs()));
    item->kanbanMessage->kanbanTitle = QStringLiteral("K");  // a short forward line
    const int shown = std::min(n, 6);
    EXPECT_EQ(item->numberOfMembers(), shown);
    EXPECT_EQ(item->getMemberNeedWidth(), shown ? 28.0 * shown - 1 : 0.0);
    const QSizeF size = item->mediaViewDisplaySize();
    if (n == 0) noMembersHeight = size.height();
    if (n > 0) {
      EXPECT_EQ(size.height(), noMembersHeight + 32) << n;
    }
    ASSERT_TRUE(item->mediaView());
    const auto& parts = item->parts();
    ASSERT_EQ(parts->listMember.size(), shown);
    if (n == 0) {
      EXPECT_TRUE(parts->scrollView.isEmpty());
      continue;
    }
    // Every drawn avatar lies inside the strip and the card, and the bubble is no wider than
    // its drawn avatars need.
    for (const auto& m : parts->listMember) {
      EXPECT_TRUE(parts->scrollView.contains(m.frame)) << n;
      EXPECT_TRUE(parts->cardView.contains(m.frame)) << n;
    }
    if (shown >= 3) {
      EXPECT_EQ(size.width(), std::ceil(28.0 * shown - 1 + 32)) << n;
    }
  }
  EXPECT_LT(cardItem(906, cardEvent(QStringLiteral("A"), 10, nowMs()))->mediaViewDisplaySize().width(), 279)
      << "ten assignees are not counted when six are drawn";

  // A list event shows no time line: its avatars sit under the title, inside the counted height.
  auto list = cardItem(907, cardEvent(QStringLiteral("A"), 2, nowMs()));
  ASSERT_TRUE(list->mediaView());
  const auto& parts = list->parts();
  EXPECT_EQ(parts->scrollView.top(), parts->titleLabel.frame.bottom() + 4);
  EXPECT_LE(parts->scrollView.bottom() + 8, parts->cardView.bottom());
}

TEST_F(CardShareItemTest, TextsAreMeasuredInTheirDrawnFontsAndBounds) {
  // The forward line is drawn in the 12-point secondary font on one line and cut at 438.
  const QFont forwardFont = DefaultStyle::withEmojiFallback(DefaultStyle::subFont12(QFont::Normal, true));
  auto item = cardItem(906, cardEvent(QStringLiteral("T"), 0, nowMs()));
  const QString forward = item->forwardDisplayString();
  EXPECT_NEAR(item->getForwardNeedWidth(), std::ceil(QFontMetricsF(forwardFont).horizontalAdvance(forward)), 1.0);
  item->kanbanMessage->kanbanTitle = QStringLiteral("A very long kanban name ").repeated(10);
  EXPECT_LE(item->getForwardNeedWidth(), 438);
  EXPECT_GT(item->getForwardNeedWidth(), 400);

  // The title: bold body font, at most two lines, whatever its length.
  const QFont titleFont = DefaultStyle::withEmojiFallback(DefaultStyle::bodyFont14(QFont::Bold, true));
  const double line = StyleUtil::fontLineHeight(titleFont);
  auto shortTitle = cardItem(906, cardEvent(QStringLiteral("Ship"), 0, nowMs()));
  auto longTitle =
      cardItem(906, cardEvent(QStringLiteral("Write the release notes for every platform ").repeated(8), 0, nowMs()));
  EXPECT_LE(shortTitle->getMsgRect().height(), line);
  EXPECT_GT(longTitle->getMsgRect().height(), line);
  EXPECT_LE(longTitle->getMsgRect().height(), 2 * line);
  EXPECT_LE(longTitle->getMsgRect().width(), 442);
  EXPECT_EQ(longTitle->mediaViewDisplaySize().height() - shortTitle->mediaViewDisplaySize().height(),
            longTitle->getMsgRect().height() - shortTitle->getMsgRect().height());
  ASSERT_TRUE(longTitle->mediaView());
  EXPECT_EQ(longTitle->parts()->titleLabel.maxLines, 2);
  EXPECT_EQ(longTitle->parts()->titleLabel.frame.height(), longTitle->getMsgRect().height());
  EXPECT_GE(longTitle->parts()->titleLabel.frame.width(), longTitle->getMsgRect().width())
      << "drawn no narrower than measured, so it breaks into the same lines";
}

TEST_F(CardShareItemTest, AvatarsShowInitialsThenTheirPhotosWhileTheItemLives) {
  QStringList asked;
  std::vector<IMTableCellView::AvatarArrived> pending;
  IMTableCellView::setAvatarImageProvider([&](const QString& key, IMTableCellView::AvatarArrived arrived) {
    asked << key;
    pending.push_back(std::move(arrived));
    return QImage();
  });
  QJsonObject payload = cardEvent(QStringLiteral("t"), 3, nowMs());
  QJsonArray people = payload.value(QStringLiteral("delegates")).toArray();
  QJsonObject unusable = people.at(2).toObject();
  unusable.insert(QStringLiteral("photo"), QStringLiteral("0"));
  people.replace(2, unusable);
  payload.insert(QStringLiteral("delegates"), people);

  auto item = cardItem(906, payload);
  int repaints = 0;
  QObject::connect(item.get(), &IMMessageItem::needsDisplay, [&] { ++repaints; });
  ASSERT_TRUE(item->mediaView());
  EXPECT_EQ(asked, (QStringList{QStringLiteral("photo_0"), QStringLiteral("photo_1")})) << "no request for \"0\"";
  const auto& members = item->parts()->listMember;
  EXPECT_EQ(members.at(0).displayName, QStringLiteral("Ann")) << "the payload's nickname without a known name";
  EXPECT_FALSE(members.at(0).placeholder.isNull());
  EXPECT_TRUE(members.at(0).photo.isNull());

  QImage photo(48, 48, QImage::Format_ARGB32);
  photo.fill(Qt::red);
  pending.at(0)(photo);
  EXPECT_EQ(item->parts()->listMember.at(0).photo, photo);
  EXPECT_EQ(repaints, 1);
  pending.at(1)(QImage());
  EXPECT_TRUE(item->parts()->listMember.at(1).photo.isNull()) << "a missing photo keeps the initials";

  item.reset();
  pending.at(1)(photo);  // the chat was closed: nothing is touched
  SUCCEED();
}

TEST_F(CardShareItemTest, ClicksGoToTheChatViewThroughTheCell) {
  RowStrip strip(host, delegate);
  auto item = cardItem(906, cardEvent(QStringLiteral("Open me"), 2, nowMs()));
  IMTableCellView* cell = strip.add(906, item, false);
  ASSERT_TRUE(cell->customView);
  const QRectF content = cell->customView->frame;
  ASSERT_EQ(content.size(), item->mediaViewDisplaySize());
  // Over the card, and over the avatar strip.
  click(*cell, content.center());
  click(*cell, content.topLeft() + item->parts()->listMember.at(0).frame.center());
  EXPECT_EQ(delegate.calls.count(QStringLiteral("clickCustom")), 2)
      << delegate.calls.join(QLatin1Char(',')).toStdString();
}

TEST_F(CardShareItemTest, HighlightRecoloursTheBubbleAndBack) {
  auto item = cardItem(906, cardEvent(QStringLiteral("t"), 0, nowMs()), true);
  item->maskColor = QColor(0x11, 0x22, 0x33);
  ASSERT_TRUE(item->mediaView());
  const QList<QColor> normal = item->bubbleGradientView().colorArray;
  EXPECT_EQ(normal.size(), 2) << "the outgoing gradient";
  item->setHightLight(true);
  EXPECT_EQ(item->bubbleGradientView().colorArray, QList<QColor>{QColor(0x11, 0x22, 0x33)});
  item->setHightLight(false);
  EXPECT_EQ(item->bubbleGradientView().colorArray, normal);
}

TEST_F(CardShareItemTest, RowsOfMembersKindsAndLongTitles) {
  RowStrip strip(host, delegate);
  const qint64 now = nowMs();
  const QString longTitle = QStringLiteral(
      "Coordinate the migration of every customer workspace to the new storage cluster before the holiday freeze");
  strip.add(906, cardItem(906, cardEvent(QStringLiteral("Ship the beta"), 0, now - 30'000), false), false);
  strip.add(906, cardItem(906, cardEvent(QStringLiteral("Ship the beta"), 1, now - 30'000), true), true);
  strip.add(900, cardItem(900, cardEvent(QStringLiteral("Design review"), 3, now - 7'200'000, now - 600'000)), false);
  strip.add(901, cardItem(901, cardEvent(longTitle, 10, now - 86'400'000 * 3, now - 3'600'000), true), true);
  strip.add(907, cardItem(907, cardEvent(QStringLiteral("x"), 0, now)), false);
  strip.add(907, cardItem(907, cardEvent(QStringLiteral("x"), 3, now), true), true);
  auto mixed = cardEvent(QStringLiteral("مراجعة التصميم · 设计评审 🎨"), 3, now - 400'000'000LL * 30);
  mixed.insert(QStringLiteral("kanbanTitle"), QStringLiteral("לוח המוצר"));
  strip.add(906, cardItem(906, mixed), false);
  strip.add(906, cardItem(906, cardEvent(QStringLiteral("🚀🚀🚀"), 6, now), true), true);
  EXPECT_FALSE(strip.save(QStringLiteral("card-share-rows")).isEmpty());
}

// Assignee names through the signed-in account's running retained-message servicer: a known
// contact's name replaces the payload's nickname in the initials; an unknown account keeps it.
class CardShareNamesTest : public enginetest::EngineTest {
 protected:
  void TearDown() override {
    DNMRIMRetainMessageServicer::setLaterAreas({});
    EngineTest::TearDown();
  }
};

TEST_F(CardShareNamesTest, KnownContactsNameTheirAvatars) {
  DNMRIMRetainMessageServicer::setLaterAreas({});
  auto contact = std::make_shared<Contact>();
  contact->accountName = QStringLiteral("user0");
  contact->displayName = QStringLiteral("Zed Known");
  contact->isFriend = true;
  DataBaseManager::instance()
      .getDBQueueWithAccountName(QStringLiteral("alice"))
      ->inDatabase([&](database::Connection& db) { ASSERT_TRUE(contact->createWithDB(db)); });
  DNMRIMRetainMessageServicer::install();
  DNMRIMSystem::defaultIMSystem().startWithAccountName(QStringLiteral("alice"));
  ASSERT_TRUE(DNMRIMRetainMessageServicer::forAccount(QStringLiteral("alice")));

  auto item = cardItem(906, cardEvent(QStringLiteral("t"), 2, nowMs()));
  int repaints = 0;
  QObject::connect(item.get(), &IMMessageItem::needsDisplay, [&] { ++repaints; });
  ASSERT_TRUE(item->mediaView());
  const QImage before = item->parts()->listMember.at(0).placeholder;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return item->parts()->listMember.at(0).displayName == QStringLiteral("Zed Known"); }));
  EXPECT_NE(item->parts()->listMember.at(0).placeholder, before) << "new initials";
  EXPECT_EQ(repaints, 1);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(item->parts()->listMember.at(1).displayName, QStringLiteral("Bob")) << "no known name: the nickname";
}

}  // namespace
