// The reaction picker driven by real clicks: which type each strip button reports for each
// marking, the more-emoji slot, the background, a picker nobody listens to, and where the strip
// goes for a pointer.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "TestSupport.h"
#include "ui/cells/IMFeedbackSelectView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/ImageView.h"

namespace {

// Clicks the strip buttons of a shown picker and compares the signals that come back with a table
// of markings. SetUp lays the picker over the whole host and puts the strip at a fixed pointer.
// The marking is set with setupSelected first; then shownMarker() turns the marker views into a
// 1-based position and reports() turns one round of clicks into a list of types. The test without
// a listener builds a picker of its own, and the placement test calls the static frame function
// with plain numbers.
class ReactionPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    host.resize(600, 400);
    // The host is the parent and deletes the picker with itself, so the raw pointer needs no
    // delete.
    picker = new IMFeedbackSelectView(&host);
    picker->setGeometry(host.rect());
    // For the pointer (300, 200) in a width of 600 the strip spans x 155 to 445 and y 170 to 200.
    // The background test picks its points by this frame.
    picker->view()->setGeometry(IMFeedbackSelectView::stripFrameForPointer(QPointF(300, 200), host.width()).toRect());
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  }
  // The type each of the seven strip buttons reports (0: it asked for more emoji instead).
  QList<int> reports() {
    QList<int> out;
    for (CursorButton* button : picker->emojiButtonList()) {
      // Fresh spies for each button start at zero, so the sum below proves that one click gives
      // exactly one of the two signals.
      QSignalSpy tap(picker, &IMFeedbackSelectView::imFeedbackSelectViewButtonTap);
      QSignalSpy more(picker, &IMFeedbackSelectView::imFeedbackSelectViewMoreEmojiTap);
      QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
      EXPECT_EQ(tap.size() + more.size(), 1);
      // A click that gave no signal would also read as 0 here; the check above has already failed
      // by then.
      out << (tap.isEmpty() ? 0 : tap.first().first().toInt());
    }
    return out;
  }
  int shownMarker() {
    int shown = 0;
    for (int i = 0; i < picker->selectedImageViewList().size(); ++i) {
      // isHidden() reads the view's own flag, so the answer does not depend on the host being on
      // screen.
      if (!picker->selectedImageViewList().at(i)->isHidden()) {
        EXPECT_EQ(shown, 0) << "one marker at most";
        shown = i + 1;
      }
    }
    return shown;
  }

  QWidget host;
  IMFeedbackSelectView* picker = nullptr;
};

// Unmarked, the buttons report 1, 2, 3, 5, 6, 7 and then ask for more emoji. The marked button
// reports 4 in place of its own type, which takes the reaction back; 4 itself belongs to no
// button.
TEST_F(ReactionPicker, EachButtonReportsItsTypeAndTheMarkedOneWithdraws) {
  struct Case {
    int selected;
    int marker;  // 1-based, 0 none
    QList<int> reports;
  };
  // With 7 marked, the sixth button carries the marker and reports 4 instead of 7. With 8 marked,
  // the marker sits on the seventh slot, which still asks for more emoji. Values without a slot,
  // such as 4, 42 or -1, show no marker and leave the reports as they are.
  const Case cases[] = {
      {3, 3, {1, 2, 4, 5, 6, 7, 0}}, {-1, 0, {1, 2, 3, 5, 6, 7, 0}}, {1, 1, {4, 2, 3, 5, 6, 7, 0}},
      {7, 6, {1, 2, 3, 5, 6, 4, 0}}, {8, 7, {1, 2, 3, 5, 6, 7, 0}},  {4, 0, {1, 2, 3, 5, 6, 7, 0}},
      {9, 0, {1, 2, 3, 5, 6, 7, 0}}, {11, 0, {1, 2, 3, 5, 6, 7, 0}}, {42, 0, {1, 2, 3, 5, 6, 7, 0}},
      {0, 0, {1, 2, 3, 5, 6, 7, 0}},
  };
  for (const Case& c : cases) {
    // The same picker runs through the whole table, so a marker left over from the row before
    // would fail the count below.
    picker->setupSelected(c.selected);
    EXPECT_EQ(picker->selectedType(), c.selected);
    EXPECT_EQ(shownMarker(), c.marker) << c.selected;
    EXPECT_EQ(reports(), c.reports) << c.selected;
    EXPECT_EQ(picker->selectedType(), c.selected) << "a click changes no marking";
  }
}

TEST_F(ReactionPicker, TheBackgroundAnywhereOutsideTheStripReportsABackgroundClick) {
  QSignalSpy bg(picker, &IMFeedbackSelectView::imFeedbackSelectViewBGTap);
  QSignalSpy tap(picker, &IMFeedbackSelectView::imFeedbackSelectViewButtonTap);
  // The last point lies five pixels under the strip, whose bottom edge is at 200.
  for (const QPoint at : {QPoint(5, 5), QPoint(590, 390), QPoint(300, 205)}) {
    QWidget* under = picker->childAt(at);
    ASSERT_EQ(under, picker->clearButton()) << at.x() << "," << at.y();
    QTest::mouseClick(under, Qt::LeftButton, {}, at);
  }
  EXPECT_EQ(bg.size(), 3);
  EXPECT_TRUE(tap.isEmpty());
  EXPECT_EQ(picker->clearButton()->cursor().shape(), Qt::PointingHandCursor);
}

// The handlers are called directly on a picker that has no connection to its reaction signal. A
// QSignalSpy on that signal would itself be a connection and spoil the case, so two counters on
// the other signals are used.
TEST_F(ReactionPicker, WithoutAListenerForReactionsNoButtonReportsAnything) {
  IMFeedbackSelectView lonely;
  lonely.resize(400, 300);
  int more = 0;
  int bg = 0;
  // Listening for more emoji and the background only.
  QObject::connect(&lonely, &IMFeedbackSelectView::imFeedbackSelectViewMoreEmojiTap, [&] { ++more; });
  QObject::connect(&lonely, &IMFeedbackSelectView::imFeedbackSelectViewBGTap, [&] { ++bg; });
  for (CursorButton* button : lonely.emojiButtonList()) lonely.onButtonTap(button);
  lonely.onClearButton();
  EXPECT_EQ(more, 0) << "the more-emoji button is ignored too";
  EXPECT_EQ(bg, 1);
}

// The strip is 290 wide and centred on the pointer, then held 8 away from both edges. In a width
// of 800, x 400 gives 400 - 145 = 255, while x 790 would give 645 and is held at 800 - 290 - 8 =
// 502.
TEST_F(ReactionPicker, TheStripFollowsThePointerAndKeepsEightInside) {
  struct Case {
    double width, x, left;
  };
  for (const Case& c :
       {Case{800, 20, 8}, Case{800, 790, 502}, Case{800, 400, 255}, Case{500, 480, 202}, Case{500, 0, 8}}) {
    const QRectF strip = IMFeedbackSelectView::stripFrameForPointer(QPointF(c.x, 250), c.width);
    EXPECT_DOUBLE_EQ(strip.left(), c.left) << c.width << " " << c.x;
    EXPECT_DOUBLE_EQ(strip.bottom(), 250);
    EXPECT_EQ(strip.size(), QSizeF(290, 30));
  }
}

TEST_F(ReactionPicker, TheSlotsShowTheColourEmojiAndTheMarker) {
  // The six reactions are drawn with the colour emoji font: their pictures carry colour.
  for (foundation::ImageView* view :
       {picker->agreeImageView, picker->sweatImageView, picker->heartImageView, picker->unbelievableImageView,
        picker->crazyLoveImageView, picker->angerImageView}) {
    const QImage image = view->image();
    ASSERT_FALSE(image.isNull());
    bool coloured = false;
    for (int y = 0; y < image.height() && !coloured; y += 2) {
      for (int x = 0; x < image.width() && !coloured; x += 2) {
        const QColor c = image.pixelColor(x, y);
        // Nearly opaque pixels leave out the soft edges, and the saturation limit leaves out a
        // glyph drawn in black or grey.
        coloured = c.alpha() > 200 && c.saturation() > 80;
      }
    }
    EXPECT_TRUE(coloured);
  }
  EXPECT_FALSE(picker->moreEmojiImageView->image().isNull());
  picker->setupSelected(3);
  testsupport::saveSnapshot(&host, QStringLiteral("reaction-picker-heart-marked"));
  picker->setupSelected(8);
  testsupport::saveSnapshot(picker->view(), QStringLiteral("reaction-picker-strip-more-marked"));
}

}  // namespace
