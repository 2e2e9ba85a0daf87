// The reaction bar: which counts become badges and in which order, the widths of the normal and
// small styles, where badges and labels sit for incoming and outgoing rows, the catalogue's part,
// hover and clicks, and renderings with one, several and many reactions.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QSignalSpy>
#include <QWidget>

#include "TestSupport.h"
#include "ui/cells/IMFeedbackEmoji.h"
#include "ui/cells/IMTableCellFeedbackView.h"
#include "ui/foundation/DefaultStyle.h"

namespace {

// A catalogue that knows types 1, 3, 5 and 12 (12 is a catalogue-only emoji).
cells::EmojiCatalogue testCatalogue() {
  // The lambda calls completion before it returns, so code that asks for this catalogue has its
  // list at once. Types 2 and 4 are missing on purpose, which lets tests tell a type without a
  // picture from one with a picture.
  cells::EmojiCatalogue catalogue;
  catalogue.getEmojiJsonInfo = [](auto completion) {
    completion(cells::CatalogueEmojiList{{QStringLiteral("1"), QStringLiteral("ok_hand_200px"), std::nullopt},
                                         {QStringLiteral("3"), QStringLiteral("heart_200px"), std::nullopt},
                                         {QStringLiteral("5"), QStringLiteral("unbelievable"), std::nullopt},
                                         {QStringLiteral("12"), QStringLiteral("cool"), std::nullopt}});
  };
  // Both a missing entry and an entry without a name give an empty, non-null string, so a caller
  // cannot tell the two apart.
  catalogue.findGIFNameWithValue = [](const QString& value, const cells::CatalogueEmojiList& list) {
    for (const cells::CatalogueEmoji& e : list) {
      if (e.value == value) return e.name.isNull() ? QStringLiteral("") : e.name;
    }
    return QStringLiteral("");
  };
  return catalogue;
}

// Each test gets a fresh 300 by 30 bar in the normal style, incoming by default. The catalogue is
// set through a free function and not through the bar, so it outlives the bar and has to be put in
// place and taken away around every test.
class ReactionBar : public ::testing::Test {
 protected:
  void SetUp() override {
    cells::registerReactionEmojiImages();
    cells::setEmojiCatalogue(testCatalogue());
    bar.frame = QRectF(0, 0, 300, 30);
  }
  // Without this reset the test catalogue would still be installed when the next test suite in the
  // same process runs.
  void TearDown() override { cells::setEmojiCatalogue({}); }

  // Keeps the order of the bar's own list, which for outgoing bars runs opposite to the order on
  // screen.
  QStringList types() const {
    QStringList out;
    for (const QVariantMap& e : bar.emojiInfoList()) out << e.value("Type").toString();
    return out;
  }
  // Lays the bar out and waits for its badges.
  const IMTableCellFeedbackView::ContentView& laidOut(const QVariantMap& counts, qsizetype badges) {
    // The counts must lead to a content view, because both the wait and the return dereference it.
    // A timeout is recorded as a failure but does not stop the test. Callers read the returned
    // reference before they lay the bar out again.
    bar.setupEmojiInfo(counts);
    bar.layoutEmojiInfo();
    EXPECT_TRUE(testsupport::spinUntil([&] { return bar.cacheContentView()->badges.size() == badges; }));
    return *bar.cacheContentView();
  }
  // Looks a badge up by type and not by index, so the same checks work for incoming and outgoing
  // bars, whose lists run in opposite directions.
  const IMTableCellFeedbackView::Badge& badge(const QString& type) const {
    for (const auto& b : bar.cacheContentView()->badges) {
      if (b.type == type) return b;
    }
    // The function returns a reference, so a missing type needs an object that outlives the call.
    // The failure is recorded and the caller carries on with an empty badge.
    static IMTableCellFeedbackView::Badge none;
    ADD_FAILURE() << "no badge " << type.toStdString();
    return none;
  }

  IMTableCellFeedbackView bar;
};

TEST_F(ReactionBar, OnlyRealCountsBecomeEntriesSortedByTypeAsText) {
  struct Case {
    QVariantMap counts;
    QStringList types;
  };
  // Zero, negative and non-numeric counts are dropped, while the text "7" counts as a number. Type
  // 4 is dropped despite its count of 5. Sorting compares text, so "10" comes before "2".
  const Case cases[] = {
      {{{"1", 2}, {"3", 0}, {"4", 5}}, {"1"}},
      {{{"2", 1}, {"10", 3}}, {"10", "2"}},
      {{{"11", "7"}, {"5", "x"}, {"6", -2}, {"7", 1}}, {"11", "7"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    bar.setupEmojiInfo(c.counts);
    EXPECT_EQ(types(), c.types);
  }
  bar.setupEmojiInfo({{"1", 2}});
  EXPECT_EQ(bar.emojiInfoList().first().value("Count").toInt(), 2);
}

TEST_F(ReactionBar, CountLabelsWidenWithTheirDigits) {
  // From 1 to 9999 the width is 10 plus 5 per digit, so 99 gives 20 and 1000 gives 30. Anything
  // outside that range falls back to 20, which means 10000 gets less than 9999 here; the tests
  // with large counts check the room a laid-out label really has.
  const std::pair<qint64, double> cases[] = {{1, 15},    {9, 15},    {10, 20},    {99, 20}, {100, 25},
                                             {1000, 30}, {9999, 30}, {10000, 20}, {0, 20},  {-3, 20}};
  for (const auto& [count, width] : cases) EXPECT_EQ(IMTableCellFeedbackView::countLabelWidth(count), width) << count;
}

TEST_F(ReactionBar, IncomingBadgesFillSlotsFromTheLeft) {
  // Only type 1 survives, so the container is a single 44-point slot. It is 24 high and centred in
  // the 30-point bar, hence the top at (30 - 24) / 2 = 3.
  const auto& one = laidOut({{"1", 2}, {"3", 0}, {"4", 5}}, 1);
  EXPECT_EQ(one.frame, QRectF(0, 3, 44, 24));
  EXPECT_EQ(badge("1").label.text, QStringLiteral("2"));
  EXPECT_FALSE(badge("1").image.isNull());

  const auto& two = laidOut({{"1", 5}, {"3", 12}}, 2);
  EXPECT_EQ(two.frame.width(), 88);
  // The picture takes the first 24 points of a slot and the label follows it. Type 3 starts at 44,
  // not at 24 + 15 = 39, because a slot keeps its full width when the label is narrower.
  EXPECT_EQ(badge("1").imageFrame.left(), 0);
  EXPECT_EQ(badge("1").label.frame.left(), 24);
  EXPECT_EQ(badge("1").label.frame.width(), 15);
  EXPECT_EQ(badge("3").imageFrame.left(), 44);
  EXPECT_EQ(badge("3").label.frame.width(), 20);
}

TEST_F(ReactionBar, OutgoingBadgesFillSlotsFromTheRightInAscendingOrder) {
  // The direction is set before the counts and the layout, since it affects both the order of the
  // list and the frames.
  bar.setAppliesViewAsOutgoing(true);
  const auto& content = laidOut({{"1", 5}, {"3", 12}}, 2);
  EXPECT_EQ(content.frame, QRectF(300 - 88, 3, 88, 24)) << "right-aligned, 88 wide";
  EXPECT_EQ(types(), (QStringList{"3", "1"})) << "the list itself is reversed";
  // Slots are filled from the right edge: type 3 is first in the reversed list and ends at 88,
  // type 1 ends one slot earlier at 88 - 44 = 44. The 20-point label of type 3 therefore starts at
  // 68, where its picture ends.
  EXPECT_EQ(badge("3").label.frame.right(), 88);
  EXPECT_EQ(badge("1").label.frame.right(), 44);
  EXPECT_EQ(badge("3").imageFrame.right(), badge("3").label.frame.left());
  // Read from the left: type 1 then type 3.
  EXPECT_LT(badge("1").imageFrame.left(), badge("3").imageFrame.left());
}

TEST_F(ReactionBar, ALoneReactionOfOneShowsItsEmojiAloneInAThirtyPointBox) {
  // A single entry with a count of 1 is a special case: the number is hidden and the box shrinks
  // from 44 to 30 points, with the picture 4 points from the left edge.
  const auto& in = laidOut({{"1", 1}}, 1);
  EXPECT_EQ(in.frame.width(), 30);
  EXPECT_TRUE(badge("1").label.hidden);
  EXPECT_EQ(badge("1").imageFrame.left(), 4);
  bar.setAppliesViewAsOutgoing(true);
  const auto& out = laidOut({{"1", 1}}, 1);
  // The right edge stays at 300, so the narrower box starts at 300 - 30 = 270. The picture ends at
  // 26, again 4 points from the box's edge, and so reaches into the 8-point label frame that
  // begins at 22.
  EXPECT_EQ(out.frame, QRectF(270, 3, 30, 24));
  EXPECT_EQ(badge("1").label.frame, QRectF(22, 0, 8, 24));
  EXPECT_EQ(badge("1").imageFrame.right(), 26);
}

TEST_F(ReactionBar, TheCatalogueGivesThePicturesAndWithoutItTheContainerStaysEmpty) {
  // A type the catalogue lacks gets its number without a picture.
  laidOut({{"2", 3}, {"12", 1}}, 2);
  // Being absent from the catalogue costs type 2 its picture but not its badge, so the number is
  // still shown.
  EXPECT_TRUE(badge("2").image.isNull());
  EXPECT_EQ(badge("2").label.text, QStringLiteral("3"));
  EXPECT_FALSE(badge("12").image.isNull()) << "a catalogue-only type is drawn from the catalogue";

  cells::setEmojiCatalogue({});
  bar.setupEmojiInfo({{"1", 4}, {"3", 2}});
  bar.layoutEmojiInfo();
  // Running the pending work first makes the empty list below meaningful; otherwise the badges
  // might merely not have arrived yet.
  ASSERT_TRUE(testsupport::drain());
  ASSERT_TRUE(bar.cacheContentView());
  // The container's width comes from the counts alone, two slots of 44, so the space is already
  // reserved while no badge can be built.
  EXPECT_EQ(bar.cacheContentView()->frame.width(), 88);
  EXPECT_TRUE(bar.cacheContentView()->badges.isEmpty());
}

TEST_F(ReactionBar, ALaterLayoutDropsTheBadgesOfAnEarlierOne) {
  // Badges can arrive after layoutEmojiInfo returns, so a reused bar must ignore those belonging
  // to a layout that has been cleared. Here three are pending when the bar is cleared and bound to
  // a single type.
  bar.setupEmojiInfo({{"1", 4}, {"3", 2}, {"5", 9}});
  bar.layoutEmojiInfo();
  // Rebound before the first layout's badges arrive.
  bar.clearSubView();
  laidOut({{"3", 1}}, 1);
  // The wait inside laidOut ends as soon as one badge is there. Draining afterwards gives the
  // three earlier ones their chance to turn up, which would push the size above 1.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(bar.cacheContentView()->badges.size(), 1);
  EXPECT_TRUE(bar.cacheContentView()->inTree);
}

TEST_F(ReactionBar, TheSmallPillShowsTwoTypesAndAMoreIcon) {
  bar.isSmallStyle = true;
  bar.frame = QRectF(0, 0, 120, 30);
  struct Case {
    QVariantMap counts;
    double width;
    int badges;
    bool more;
  };
  // The sums spell out the pill: 4 of padding, then 16 per picture, the label's width and a gap of
  // 4. A lone count of 1 has no label, so 4 + 16 + 4 = 24. With four types only the first two get
  // badges, and the rest are replaced by a 16-point icon and its gap, 94 in all.
  const Case cases[] = {
      {{{"1", 1}}, 24, 1, false},
      {{{"1", 5}}, 4 + 16 + 15 + 4, 1, false},
      {{{"1", 5}, {"3", 120}}, 4 + 16 + 15 + 4 + 16 + 25 + 4, 2, false},
      {{{"1", 2}, {"2", 3}, {"3", 4}, {"9", 5}}, 4 + 16 + 15 + 4 + 16 + 15 + 4 + 16 + 4, 2, true},
  };
  for (const Case& c : cases) {
    bar.clearSubView();
    bar.setupEmojiInfo(c.counts);
    bar.layoutEmojiInfo();
    // Unlike the normal style, the pill is read straight after the layout without a wait, so its
    // badges must be in place when layoutEmojiInfo returns.
    const auto& pill = *bar.cacheContentView();
    EXPECT_EQ(pill.frame.width(), c.width);
    EXPECT_EQ(pill.frame.right(), 120) << "on the bar's right edge";
    EXPECT_EQ(pill.frame.height(), 20);
    EXPECT_EQ(pill.badges.size(), c.badges);
    EXPECT_EQ(pill.moreIconFrame.has_value(), c.more);
    // The result button covers exactly the pill, which is what makes the whole pill clickable. The
    // feedback button sits 4 points to its left and has a frame even while hidden.
    EXPECT_EQ(bar.resultButton().frame, pill.frame);
    EXPECT_EQ(bar.feedbackButton().frame.right(), pill.frame.left() - 4);
    EXPECT_TRUE(bar.feedbackButton().hidden);
  }
  // A type outside the table gets its number and no picture.
  bar.setupEmojiInfo({{"12", 3}});
  bar.layoutEmojiInfo();
  // The catalogue knows type 12, yet the small style shows no picture for it, whereas the normal
  // style does.
  EXPECT_TRUE(bar.cacheContentView()->badges.first().image.isNull());
  EXPECT_EQ(bar.cacheContentView()->badges.first().label.text, QStringLiteral("3"));
}

TEST_F(ReactionBar, ASmallBarWithoutReactionsHasOnlyItsHiddenButton) {
  bar.isSmallStyle = true;
  bar.frame = QRectF(0, 0, 120, 30);
  bar.setupEmojiInfo({});
  bar.layoutEmojiInfo();
  EXPECT_FALSE(bar.cacheContentView());
  // With no pill to sit beside, the button goes 4 points inside the bar's right edge, 120 - 4 - 20
  // = 96, and is centred vertically at (30 - 20) / 2 = 5.
  EXPECT_EQ(bar.feedbackButton().frame, QRectF(96, 5, 20, 20));
  EXPECT_TRUE(bar.feedbackButton().hidden);
}

TEST_F(ReactionBar, HoverNeedsEnableFeedbackButThePillIsAlwaysClickable) {
  bar.isSmallStyle = true;
  bar.frame = QRectF(0, 0, 120, 30);
  QSignalSpy in(&bar, &IMTableCellFeedbackView::feedBackViewMoveinFeedbackView);
  QSignalSpy out(&bar, &IMTableCellFeedbackView::feedBackViewMoveoutFeedbackView);
  QSignalSpy result(&bar, &IMTableCellFeedbackView::feedBackViewDidClickResultEmoji);
  QSignalSpy button(&bar, &IMTableCellFeedbackView::feedBackViewDidClickFeedbackButton);
  bar.setupEmojiInfo({{"1", 2}});
  bar.layoutEmojiInfo();
  // Taken while the button is still hidden, so that the same point can be clicked before and after
  // hovering is enabled and only visibility decides the outcome.
  const QPointF buttonCentre = bar.feedbackButton().frame.center();

  bar.mouseEntered();
  EXPECT_TRUE(in.isEmpty());
  EXPECT_TRUE(bar.feedbackButton().hidden);
  EXPECT_FALSE(bar.mouseClick(buttonCentre)) << "a hidden button takes no click";
  EXPECT_TRUE(bar.mouseClick(bar.cacheContentView()->frame.center()));
  EXPECT_EQ(result.size(), 1);

  // Enabling feedback is followed by a new mouseEntered, because the earlier one was ignored and
  // it is the hover that reveals the button.
  bar.setEnableFeedback(true);
  bar.mouseEntered();
  EXPECT_EQ(in.size(), 1);
  EXPECT_FALSE(bar.feedbackButton().hidden);
  EXPECT_TRUE(bar.mouseClick(buttonCentre));
  EXPECT_EQ(button.size(), 1);
  bar.mouseExited();
  EXPECT_EQ(out.size(), 1);
  EXPECT_TRUE(bar.feedbackButton().hidden);
}

TEST_F(ReactionBar, TheTooltipAndClearing) {
  laidOut({{"1", 2}}, 1);
  bar.setupTooltop(QStringLiteral("Ann, Bo"));
  // The point (10, 15) lies within the 44-point container. The point (200, 15) is still inside the
  // 300-point bar but past the container, so the tooltip belongs to the badges and not to the
  // whole bar.
  EXPECT_EQ(bar.toolTipAt(QPointF(10, 15)), QStringLiteral("Ann, Bo"));
  EXPECT_TRUE(bar.toolTipAt(QPointF(200, 15)).isEmpty());
  bar.setupTooltop(QString());
  EXPECT_TRUE(bar.toolTipAt(QPointF(10, 15)).isNull());
  bar.clearSubView();
  // Clearing takes the content view out of the tree but does not discard it, so it can still be
  // dereferenced here.
  EXPECT_FALSE(bar.cacheContentView()->inTree);
}

// Bars under stand-in bubbles, incoming on the left and outgoing on the right.
class BarCanvas : public QWidget {
 public:
  // The canvas does not own the bar; whoever fills the rows must keep the bars alive for as long
  // as the canvas may paint.
  struct Row {
    IMTableCellFeedbackView* bar;
    QRectF bubble;
  };
  QList<Row> rows;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    // The painter is not translated per row, so each bar's frame must already be in canvas
    // coordinates. Pen and brush are set again for every bubble because the previous bar has used
    // the same painter.
    for (const Row& row : rows) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0xE6, 0xE9, 0xF2));
      painter.drawRoundedRect(row.bubble, 16, 16);
      row.bar->paint(painter);
    }
  }
};

struct BarSpec {
  QVariantMap counts;
  bool outgoing;
  bool small;
};

// The bars drawn one under another, each under its stand-in bubble; waits for their badges.
QString renderBars(const std::vector<BarSpec>& specs, const QString& name) {
  BarCanvas canvas;
  // Each row takes 60 points: a 24-point bubble, a 30-point bar directly below it and 6 points of
  // space.
  canvas.resize(420, 60 * static_cast<int>(specs.size()) + 10);
  std::vector<std::unique_ptr<IMTableCellFeedbackView>> bars;
  double y = 8;
  for (const BarSpec& s : specs) {
    auto b = std::make_unique<IMTableCellFeedbackView>();
    b->isSmallStyle = s.small;
    b->setAppliesViewAsOutgoing(s.outgoing);
    const double x = s.outgoing ? 120 : 12;
    // A normal bar is 330 - 42 = 288 wide. An outgoing one starts at 120 and ends at 408, the
    // right edge of its bubble (330 + 78), so right-aligned badges line up with it.
    b->frame = QRectF(x, y + 24, s.small ? 160 : 330 - 42, 30);
    b->setupEmojiInfo(s.counts);
    b->layoutEmojiInfo();
    // The raw pointer has to be taken before the move below empties b. It stays valid when the
    // vector grows, since only the unique_ptr moves and not the bar.
    canvas.rows.append({b.get(), QRectF(s.outgoing ? 330 : 12, y, 78, 24)});
    bars.push_back(std::move(b));
    y += 60;
  }
  EXPECT_TRUE(testsupport::spinUntil([&] {
    for (const auto& b : bars) {
      // Small bars are left out because they show at most two badges; one with four types would
      // never match its list and the wait would time out.
      if (!b->isSmallStyle && b->cacheContentView()->badges.size() != b->emojiInfoList().size()) return false;
    }
    return true;
  }));
  for (const auto& b : bars) EXPECT_TRUE(b->cacheContentView());
  return testsupport::saveSnapshot(&canvas, name);
}

TEST_F(ReactionBar, Renderings) {
  renderBars(
      {
          {{{"3", 1}}, false, false},
          {{{"1", 5}, {"3", 12}, {"5", 1}}, false, false},
          {{{"1", 1234}, {"2", 3}, {"3", 99}, {"5", 7}, {"6", 1}, {"7", 42}, {"12", 2}}, false, false},
          {{{"1", 1}}, true, false},
          {{{"1", 5}, {"3", 12}}, true, false},
          {{{"6", 1}}, false, true},
          {{{"1", 2}, {"3", 15}}, false, true},
          {{{"1", 2}, {"2", 3}, {"3", 4}, {"9", 5}}, false, true},
      },
      QStringLiteral("reaction-bars"));
}

}  // namespace

namespace {

// The width the painter needs for a count label's text.
double countTextWidth(const QString& text) {
  QFont font = DefaultStyle::withEmojiFallback(QFont());
  // The lower bound in the tests below holds only while this font and size match what the label is
  // painted with.
  font.setPixelSize(10);
  return QFontMetricsF(font).horizontalAdvance(text);
}

TEST_F(ReactionBar, LargeCountsGetRoomForTheirDigitsAndPushTheNextBadgeAlong) {
  // The same bar is laid out in both directions, and the checks on overlap are shared, because
  // types 1, 3 and 5 read from left to right either way.
  for (const bool outgoing : {false, true}) {
    bar.setAppliesViewAsOutgoing(outgoing);
    bar.clearSubView();
    const auto& content = laidOut({{"1", 1234}, {"3", 2}, {"5", 123456}}, 3);
    // Read from the left, in ascending type order.
    const auto& one = badge("1");
    const auto& three = badge("3");
    const auto& five = badge("5");
    for (const auto* b : {&one, &three, &five}) {
      EXPECT_GE(b->label.frame.width(), countTextWidth(b->label.text)) << b->label.text.toStdString() << outgoing;
      EXPECT_EQ(b->imageFrame.right(), b->label.frame.left());
    }
    EXPECT_LE(one.label.frame.right(), three.imageFrame.left())
        << "1234 runs into the next emoji, outgoing " << outgoing;
    EXPECT_LE(three.label.frame.right(), five.imageFrame.left());
    EXPECT_LE(five.label.frame.right(), content.frame.width()) << "the container holds the last count";
    // A small count keeps its 44-point slot.
    if (outgoing) {
      // Outgoing slots are anchored at their right edge, so the slot of type 3 is measured between
      // the ends of two labels. Incoming slots are anchored at the left and are measured between
      // the starts of two pictures.
      EXPECT_EQ(three.label.frame.right() - one.label.frame.right(), 44);
    } else {
      EXPECT_EQ(five.imageFrame.left() - three.imageFrame.left(), 44);
    }
  }
}

TEST_F(ReactionBar, TheSmallPillMakesRoomForALargeCount) {
  bar.isSmallStyle = true;
  bar.frame = QRectF(0, 0, 160, 30);
  bar.setupEmojiInfo({{"1", 123456}, {"3", 2}});
  bar.layoutEmojiInfo();
  const auto& pill = *bar.cacheContentView();
  const auto& first = pill.badges.first();
  // countLabelWidth gives only 20 for a count above 9999, so the pill has to size this label by
  // its text. The second picture must then move along with it.
  EXPECT_GE(first.label.frame.width(), countTextWidth(QStringLiteral("123456")));
  EXPECT_LE(first.label.frame.right(), pill.badges.at(1).imageFrame.left());
}

// A first start has no catalogue until its download lands: bars laid out before then show their
// badges once it is there, without another layout.
TEST_F(ReactionBar, BadgesShowOnceTheCatalogueArrives) {
  // Only the fetch is replaced, and it reports that there is no list. The look-up by value still
  // works, so the missing list alone holds the badges back.
  cells::EmojiCatalogue none = testCatalogue();
  none.getEmojiJsonInfo = [](auto completion) { completion(std::nullopt); };
  cells::setEmojiCatalogue(none);
  bar.setupEmojiInfo({{"1", 4}, {"3", 2}});
  bar.layoutEmojiInfo();
  ASSERT_TRUE(testsupport::drain());
  ASSERT_TRUE(bar.cacheContentView()->badges.isEmpty());

  // The spy is created after the first layout, so a signal it records can only come from what
  // happens once the catalogue is replaced.
  QSignalSpy repaint(&bar, &IMTableCellFeedbackView::needsDisplay);
  cells::setEmojiCatalogue(testCatalogue());
  // No layoutEmojiInfo is called here: the bar itself has to notice the new catalogue and fill the
  // container it already laid out.
  EXPECT_TRUE(testsupport::spinUntil([&] { return bar.cacheContentView()->badges.size() == 2; }));
  EXPECT_FALSE(badge("1").image.isNull());
  EXPECT_FALSE(repaint.isEmpty());
}

TEST_F(ReactionBar, RenderingOfLargeCounts) {
  // The large-count layouts are rendered in all three forms, incoming, outgoing and small, and a
  // null result from saveSnapshot fails the test.
  EXPECT_FALSE(renderBars({{{{"1", 1234}, {"3", 2}, {"5", 99999}}, false, false},
                           {{{"1", 1234}, {"3", 2}, {"5", 99999}}, true, false},
                           {{{"1", 123456}, {"3", 1000}}, false, true}},
                          QStringLiteral("reaction-bars-large-counts"))
                   .isNull());
}

}  // namespace
