// The kanban message item: its two-line text, measurement with the drawn font, the box built
// once, and renderings of each event kind in whole rows.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFontMetricsF>

#include "KanbanItemsTestSupport.h"
#include "ui/cells/IMMessageKanbanItem.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"

using namespace kanbantest;

namespace {

// A payload with the fields the recorder in KanbanTexts reads. The board is the old name or the
// source list, and the other is the new name or the target.
QJsonObject event(const QString& card, const QString& board = QStringLiteral("To do"),
                  const QString& other = QStringLiteral("Done")) {
  return {{QStringLiteral("cardTitle"), card},
          {QStringLiteral("boardTitle"), board},
          {QStringLiteral("newBoardTitle"), other},
          {QStringLiteral("cardId"), 41}};
}

// The kind decides which event text is asked for, and the date, in seconds since the epoch, gives
// the first line of the text.
std::shared_ptr<IMMessageKanbanItem> kanbanItem(int kind, const QJsonObject& payload, double date) {
  auto item = std::make_shared<IMMessageKanbanItem>();
  item->setKanbanMessage(payload);
  item->type = kind;
  item->messageDate = date;
  return item;
}

class KanbanItemTest : public celltest::CellTest {
 protected:
  // Installs the recorder as the content source when the fixture is built and takes it out when
  // the fixture goes, so each test starts with an empty list of calls.
  KanbanTexts texts;
};

TEST_F(KanbanItemTest, WithoutEventThereIsNoBoxButTheSmallestSize) {
  IMMessageKanbanItem item;
  // An empty object counts as no event. The size is then just the margin of 8 points on either
  // side, 16 by 16, with no box to fill it.
  item.setKanbanMessage(QJsonObject());
  EXPECT_FALSE(item.kanbanMessage);
  EXPECT_EQ(item.mediaView(), nullptr);
  EXPECT_EQ(item.mediaViewDisplaySize(), QSizeF(16, 16));
  EXPECT_TRUE(texts.calls->empty()) << "no event text is asked for without an event";
}

TEST_F(KanbanItemTest, TopTextIsTheDateLineAndTheEventTextOfTheKind) {
  const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
  const QJsonObject payload = event(QStringLiteral("Fix login"));
  struct Case {
    int kind;
    QString second;
  };
  // The recorder has no text for 909, so that case expects the date line, the line break and
  // nothing after it: the second line is kept even when empty.
  const QList<Case> cases = {
      {900, QStringLiteral("Card added to list To do")},    {901, QStringLiteral("Card moved from To do to Done")},
      {903, QStringLiteral("「 Fix login 」Overdue Soon")}, {904, QStringLiteral("「 Fix login 」Overdue")},
      {907, QStringLiteral("List To do was renamed Done")}, {909, QString()}};
  for (const Case& c : cases) {
    auto item = kanbanItem(c.kind, payload, now);
    // Cleared for every kind, so that the count of 1 below means a single getTopText asks the
    // source exactly once.
    texts.calls->clear();
    EXPECT_EQ(item->getTopText(), StyleUtil::chatCellDateString(now) + QStringLiteral("\n") + c.second) << c.kind;
    ASSERT_EQ(texts.calls->size(), 1u);
    EXPECT_EQ(texts.calls->front().kind, c.kind);
    EXPECT_EQ(texts.calls->front().payload, payload) << "the event as received";
    EXPECT_EQ(texts.calls->front().displayName, QStringLiteral("")) << "no display name in front";
  }
  // Today's message shows its time on the first line.
  EXPECT_TRUE(kanbanItem(900, payload, now)
                  ->getTopText()
                  .startsWith(QDateTime::fromSecsSinceEpoch(qint64(now)).toString(QStringLiteral("HH:mm"))));
}

TEST_F(KanbanItemTest, MeasuredWithTheDrawnFontWrappingAtTheBound) {
  // Must be the font the item draws with, emoji fallback included; with another one the widths
  // compared below would drift apart.
  const QFont font = DefaultStyle::withEmojiFallback(DefaultStyle::systemFont(13));
  auto item = kanbanItem(900, event(QStringLiteral("x"), QStringLiteral("Backlog")), 1'700'000'000);
  const QString top = item->getTopText();
  const QStringList lines = top.split(QLatin1Char('\n'));
  const QFontMetricsF metrics(font);
  const double widest = std::max(metrics.horizontalAdvance(lines.at(0)), metrics.horizontalAdvance(lines.at(1)));
  const QSizeF size = item->mediaViewDisplaySize();
  // The 32 is 16 kept for the label plus 8 on each side. A widest line of 150.3 points, for
  // example, gives 151 + 32 = 183.
  EXPECT_NEAR(size.width(), std::ceil(widest) + 32, 1.0) << "text width, 16 for the label, 8 around";
  EXPECT_NEAR(size.height(), std::ceil(2 * metrics.height()) + 16, 2.0) << "two lines";

  const QString longBoard = QStringLiteral("A list with a very long name that keeps going ").repeated(6);
  auto wide = kanbanItem(900, event(QStringLiteral("x"), longBoard), 1'700'000'000);
  const QSizeF wideSize = wide->mediaViewDisplaySize();
  // The text wraps at 484 points, so the box can reach 516 at most. The lower bound of 400 shows
  // that the text uses the room it has before it wraps.
  EXPECT_LE(wideSize.width(), 484 + 32) << "it never grows past the bound";
  EXPECT_GT(wideSize.width(), 400);
  EXPECT_GT(wideSize.height(), size.height() + metrics.height()) << "it wraps into more lines";

  ASSERT_TRUE(wide->mediaView());
  const auto& label = wide->topLabel();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->frame.topLeft(), QPointF(8, 8));
  EXPECT_EQ(label->frame.width(), wide->getMsgRect().width());
  EXPECT_EQ(label->maxLines, 0) << "no line limit";
  // The label is laid out at its own width, which may be less than the 484 used for measuring. If
  // it came out a little too narrow, a word would slip to a further line that the measured height
  // has no room for.
  EXPECT_EQ(cells::KanbanTextBlock::measure(label->text, label->font, label->frame.width(), 0).height(),
            cells::KanbanTextBlock::measure(label->text, label->font, 484, 0).height())
      << "the label's width gives the same lines as the measurement";
}

TEST_F(KanbanItemTest, NeverLowerThanOneMinimumLineAndBuiltOnce) {
  // An empty event text with an unknown date still leaves a box of 17 + 16 points at least.
  cells::KanbanMessageFields::setKanbanContentSource({});
  auto item = kanbanItem(905, event(QStringLiteral("x")), 1'700'000'000);
  // With the source removed above and no date, neither line has anything to give the box its
  // height. What remains is the minimum line, 17 + 16 = 33.
  item->messageDate.reset();
  EXPECT_GE(item->mediaViewDisplaySize().height(), 33);
  MessageItemView* view = item->mediaView();
  ASSERT_TRUE(view);
  // The same pointer must come back afterwards, so code that holds on to the view is not left with
  // a replaced one.
  item->clearCachedMediaViews();
  EXPECT_EQ(item->mediaView(), view) << "a clear leaves the box in place";
}

TEST_F(KanbanItemTest, RowsOfEveryKind) {
  // Lays out real cells, so row choice, row height and drawing all run with the item in place, not
  // just the item by itself.
  RowStrip strip(host, delegate);
  const double now = static_cast<double>(QDateTime::currentSecsSinceEpoch());
  const QString longCard =
      QStringLiteral("Prepare the quarterly planning workshop with every team lead and the finance department");
  int row = 0;
  for (int kind : {900, 901, 903, 904, 907}) {
    // Alternates the sides by kind: the short row of 900 is incoming and its long row outgoing,
    // and for 901 it is the other way round.
    const bool outgoing = (row++ % 2) == 1;
    strip.add(kind, kanbanItem(kind, event(QStringLiteral("Fix login"), QStringLiteral("To do")), now), outgoing);
    // The long texts force wrapping, and the third name mixes Chinese and Arabic for font fallback
    // and direction. The date lies three days back (86400 * 3 seconds), so the first line is not
    // in today's form.
    strip.add(kind,
              kanbanItem(kind,
                         event(longCard, QStringLiteral("Backlog of ideas for the next release cycle"),
                               QStringLiteral("在做 · جاري العمل")),
                         now - 86400 * 3),
              !outgoing);
  }
  // An empty path means that no picture was saved. The look of the rows is not compared here; the
  // PNG is there to be viewed.
  EXPECT_FALSE(strip.save(QStringLiteral("kanban-item-rows")).isEmpty());
}

}  // namespace
