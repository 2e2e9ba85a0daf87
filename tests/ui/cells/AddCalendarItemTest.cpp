// The add-to-calendar notice: fixed size, the due-date line, the parts inside the bubble, the
// button handing the event to the chat view's action while other clicks go to the cell's
// delegate, and renderings.
#include <gtest/gtest.h>

#include <QDateTime>

#include "KanbanItemsTestSupport.h"
#include "ui/cells/IMMessageAddCalendarItem.h"
#include "ui/foundation/StyleUtil.h"

using namespace kanbantest;

namespace {

// The expire key is left out altogether when no value is given, so a test with nullopt checks an
// event that lacks the key, not one whose value is zero.
QJsonObject dueEvent(const QString& title, std::optional<qint64> expire) {
  QJsonObject o{{QStringLiteral("cardTitle"), title}, {QStringLiteral("cardId"), 12}};
  if (expire) o.insert(QStringLiteral("expire"), *expire);
  return o;
}

// Direction sets two things on the item, the mask side and the text colour: white for outgoing,
// the dark colour for incoming. PartsStackInsideTheBubble relies on the white to tell the labels
// from the button title.
std::shared_ptr<IMMessageAddCalendarItem> calendarItem(const QJsonObject& event, bool outgoing) {
  auto item = std::make_shared<IMMessageAddCalendarItem>();
  item->setKanbanMessage(event);
  item->appliesMediaViewMaskAsOutgoing = outgoing;
  item->setTextColor(outgoing ? QColor(Qt::white) : StyleUtil::colorWithHex(QStringLiteral("03071A")));
  return item;
}

// Milliseconds since the epoch, the unit the tests use for expire. One day is 24 * 60 * 60 * 1000
// = 86,400,000, and a negative count gives a moment already past.
qint64 inDays(int days) {
  return QDateTime::currentMSecsSinceEpoch() + qint64(days) * 86'400'000;
}

class AddCalendarItemTest : public celltest::CellTest {};

TEST_F(AddCalendarItemTest, FixedSizeAndTheDueDateLine) {
  auto item = calendarItem(dueEvent(QStringLiteral("Launch"), inDays(3)), false);
  EXPECT_EQ(item->mediaViewDisplaySize(), QSizeF(258, 197));
  const QString future = item->getTimeString();
  // inDays(3) reads the clock a second time here, so the time of day may differ from the item's.
  // Only the first ten characters, the yyyy/MM/dd part, are compared; the rest is copied from the
  // result itself.
  EXPECT_EQ(future,
            StyleUtil::getDateFromUnixFormat(inDays(3), QStringLiteral("yyyy/MM/dd HH:mm")).left(10) + future.mid(10));
  EXPECT_FALSE(future.contains(celltest::tr("Overdue")));
  EXPECT_TRUE(calendarItem(dueEvent(QStringLiteral("x"), inDays(-1)), false)
                  ->getTimeString()
                  .startsWith(celltest::tr("Overdue") + QStringLiteral(" ")));
  // An expiry of 999 gives the same empty line as an event without the key, not an overdue date.
  EXPECT_EQ(calendarItem(dueEvent(QStringLiteral("x"), 999), false)->getTimeString(), QStringLiteral(""));
  EXPECT_EQ(calendarItem(dueEvent(QStringLiteral("x"), std::nullopt), false)->getTimeString(), QStringLiteral(""));

  // An item that was never given an event must cope with every question: zero size, no view, empty
  // due line.
  IMMessageAddCalendarItem none;
  EXPECT_EQ(none.mediaViewDisplaySize(), QSizeF(0, 0));
  EXPECT_EQ(none.mediaView(), nullptr);
  EXPECT_EQ(none.getTimeString(), QStringLiteral(""));
}

TEST_F(AddCalendarItemTest, PartsStackInsideTheBubble) {
  auto item = calendarItem(
      dueEvent(QStringLiteral("A card title far longer than the bubble could ever show on a line"), inDays(2)), true);
  ASSERT_TRUE(item->mediaView());
  const auto& p = *item->parts();
  const QRectF bubble(0, 0, 258, 197);
  // Listed from top to bottom, since the loop compares each part with the one before it. The due
  // date's value is left out because it shares a row with its caption and would fail the
  // no-overlap check.
  const QList<QRectF> stack = {p.headingLabel.frame, p.titleLabel.frame, p.questionLabel.frame, p.dueLabel.frame,
                               p.addButton};
  for (int i = 0; i < stack.size(); ++i) {
    // A margin of 12 on every side leaves x from 12 to 246 and y from 12 to 185 for the parts.
    EXPECT_TRUE(bubble.adjusted(12, 12, -12, -12).contains(stack[i])) << i;
    if (i > 0) {
      EXPECT_GE(stack[i].top(), stack[i - 1].bottom()) << "no overlap " << i;
    }
  }
  EXPECT_EQ(p.addButton.bottom(), 197 - 12);
  EXPECT_GE(p.addButton.height(), 24) << "room for its title";
  EXPECT_EQ(p.titleLabel.maxLines, 1) << "a long title is cut on one line";
  EXPECT_EQ(p.questionLabel.maxLines, 2);
  EXPECT_EQ(p.dueDateLabel.frame.top(), p.dueLabel.frame.top());
  // The value starts 8 after its caption and runs to the right margin, 258 - 12 = 246, so it takes
  // whatever width the caption leaves.
  EXPECT_EQ(p.dueDateLabel.frame.left(), p.dueLabel.frame.right() + 8);
  EXPECT_EQ(p.dueDateLabel.frame.right(), 258 - 12);
  EXPECT_EQ(p.titleLabel.color, QColor(Qt::white)) << "labels in the item's text colour";
  // The button title keeps the dark colour even in an outgoing bubble, where the labels turn
  // white.
  EXPECT_EQ(p.addButtonTitle.color, StyleUtil::colorWithHex(QStringLiteral("03071A")));
}

TEST_F(AddCalendarItemTest, TheButtonCallsTheCurrentActionAndOtherClicksGoToTheCell) {
  RowStrip strip(host, delegate);
  const QJsonObject event = dueEvent(QStringLiteral("Launch"), inDays(1));
  auto item = calendarItem(event, false);
  IMTableCellView* cell = strip.add(909, item, false);
  ASSERT_TRUE(cell->customView);
  const QPointF origin = cell->customView->frame.topLeft();
  // Part frames are relative to the bubble, while the cell takes mouse positions in its own
  // coordinates, so the bubble's origin is added.
  const QPointF button = origin + item->parts()->addButton.center();

  click(*cell, button);  // no action yet: nothing happens
  EXPECT_TRUE(delegate.calls.isEmpty()) << delegate.calls.join(QLatin1Char(',')).toStdString();

  QList<QJsonObject> first, second;
  // The action is set after the cell has been built around the item, so the button has to look it
  // up at click time; a copy taken when the view was made would still be empty.
  item->addCalendarAction = [&](const QJsonObject& e) { first << e; };
  click(*cell, button);
  ASSERT_EQ(first.size(), 1);
  EXPECT_EQ(first.at(0), event);
  EXPECT_TRUE(delegate.calls.isEmpty()) << "the button takes its click";

  item->addCalendarAction = [&](const QJsonObject& e) { second << e; };
  click(*cell, button);
  EXPECT_EQ(first.size(), 1);
  EXPECT_EQ(second.size(), 1) << "the current action";

  // Pressed on the button, released away from it: no action.
  cell->mouseEvent(press(button));
  // The release point is still inside the bubble, near its top left corner, so this shows that the
  // release must fall on the button too.
  cell->mouseEvent(release(origin + QPointF(20, 20)));
  EXPECT_EQ(second.size(), 1);

  click(*cell, origin + item->parts()->headingLabel.frame.center());
  // The whole list is compared, so this single entry also proves that none of the earlier presses,
  // including the one released elsewhere, reached the cell's delegate.
  EXPECT_EQ(delegate.calls, QStringList{QStringLiteral("clickCustom")});
  EXPECT_EQ(second.size(), 1);
  // The view is asked directly here, so the point stays in bubble coordinates without the origin.
  EXPECT_EQ(item->mediaView()->cursorAt(item->parts()->addButton.center()), Qt::PointingHandCursor);
}

TEST_F(AddCalendarItemTest, RowsInBothDirections) {
  RowStrip strip(host, delegate);
  for (bool outgoing : {false, true}) {
    strip.add(909, calendarItem(dueEvent(QStringLiteral("Launch"), inDays(4)), outgoing), outgoing);
    strip.add(
        909,
        calendarItem(dueEvent(QStringLiteral("Finish the accessibility audit of every settings screen"), inDays(-2)),
                     outgoing),
        outgoing);
  }
  strip.add(909, calendarItem(dueEvent(QStringLiteral("مراجعة 设计 🎯"), std::nullopt), false), false);
  auto highlighted = calendarItem(dueEvent(QStringLiteral("Highlighted"), inDays(1)), true);
  highlighted->maskColor = StyleUtil::colorWithHex(QStringLiteral("FF99B4"));
  highlighted->setHightLight(true);
  strip.add(909, highlighted, true);
  EXPECT_FALSE(strip.save(QStringLiteral("add-calendar-rows")).isEmpty());
}

}  // namespace
