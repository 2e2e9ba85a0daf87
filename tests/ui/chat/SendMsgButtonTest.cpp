// The send button: its rest state, the fraction a drag reports (clamped at both ends), which
// releases count as a click, hover and its gradient in both editions, and that mouse detection
// off leaves a plain click button.
#include <gtest/gtest.h>

#include <QCursor>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>

#include "../foundation/ButtonsTestSupport.h"
#include "TestSupport.h"
#include "core/shell/FeatureControl.h"
#include "platform/Bundle.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/BVGradientView.h"
#include "ui/foundation/DragCursorButton.h"
#include "ui/foundation/StyleUtil.h"

namespace {

QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

// What the delegate heard, in order, with the fractions of the drags.
struct RecordingDelegate : SendMsgButtonDelegate {
  std::unique_ptr<QObject> lifetime = std::make_unique<QObject>();
  QStringList calls;
  QList<double> fractions;
  QList<SendMsgButton*> buttons;
  void sendMsgButtonMouseIN(SendMsgButton* b) override { record("in", b); }
  void sendMsgButtonMouseOut(SendMsgButton* b) override { record("out", b); }
  void sendMsgButtonMouseDrag(SendMsgButton* b, double offset) override {
    record("drag", b);
    fractions << offset;
  }
  void sendMsgButtonMouseDown(SendMsgButton* b) override { record("down", b); }
  void sendMsgButtonMouseUp(SendMsgButton* b) override { record("up", b); }
  QObject* sendMsgButtonDelegateObject() override { return lifetime.get(); }
  void record(const char* name, SendMsgButton* b) {
    calls << QString::fromLatin1(name);
    buttons << b;
  }
  void clear() {
    calls.clear();
    fractions.clear();
    buttons.clear();
  }
};

class SendMsgButtonTest : public ::testing::Test {
 protected:
  // The track as the chat view sizes it: 36 wide, tall while the pointer is over it.
  void makeButton(double height = SendMsgButton::getMaxHeight()) {
    // The pointer away from where the window opens, so that opening it is no hover.
    QCursor::setPos(900, 700);
    button = std::make_unique<SendMsgButton>();
    button->resize(SendMsgButton::kTrackWidth, static_cast<int>(height));
    button->setDelegate(&delegate);
    button->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(button.get()));
  }

  DragCursorButton* icon() const { return button->sendButton(); }
  // A point of the track at a height above its bottom, in the icon's coordinates.
  QPoint atHeight(double heightAboveBottom, int x = SendMsgButton::kTrackWidth / 2) const {
    return icon()->mapFrom(button.get(), QPoint(x, static_cast<int>(button->height() - heightAboveBottom)));
  }
  // Distance of the icon's bottom edge above the track's bottom, as laid out.
  int iconBottomOffset() const { return button->height() - (icon()->geometry().bottom() + 1); }

  void press() { QTest::mousePress(icon(), Qt::LeftButton, Qt::NoModifier, icon()->rect().center()); }
  void dragTo(double heightAboveBottom, int x = SendMsgButton::kTrackWidth / 2) {
    QTest::mouseMove(icon(), atHeight(heightAboveBottom, x));
  }
  void releaseAt(const QPoint& inIcon) { QTest::mouseRelease(icon(), Qt::LeftButton, Qt::NoModifier, inIcon); }

  RecordingDelegate delegate;
  std::unique_ptr<SendMsgButton> button;
};

// Runs a test in the branded edition through a bundle configuration of its own.
class SendMsgButtonBrandedTest : public SendMsgButtonTest {
 protected:
  void SetUp() override {
    QFile shipped(QStringLiteral(":/config/bundle.json"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QJsonObject bundle = QJsonDocument::fromJson(shipped.readAll()).object();
    bundle.insert(QStringLiteral("LANGUAGE_SET"), QStringLiteral("Tessalorne"));
    const QString path = testsupport::writeFreshFile("bundle", "bundle.json", QJsonDocument(bundle).toJson());
    ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(path));
    ASSERT_TRUE(FeatureControl::isTessalorne());
  }
  void TearDown() override { platform::Bundle::overrideConfigurationFile(QString()); }
};

// The gradient as drawn over white: near the bottom it is the first colour, near the top the last.
void expectGradientEnds(SendMsgButton* button, const QColor& first, const QColor& last) {
  const QImage image = buttonstest::render(button->gradientView(), Qt::white);
  const int mid = image.width() / 2;
  const QColor bottom = image.pixelColor(mid, image.height() - 2);
  const QColor top = image.pixelColor(mid, 1);
  EXPECT_TRUE(buttonstest::near(bottom, first, 16)) << bottom.name().toStdString();
  EXPECT_TRUE(buttonstest::near(top, last, 16)) << top.name().toStdString();
}

}  // namespace

TEST_F(SendMsgButtonTest, AtRestTheIconSitsFourAboveTheBottomOfAClearTrack) {
  EXPECT_DOUBLE_EQ(SendMsgButton::getMaxHeight(), 200);
  EXPECT_DOUBLE_EQ(SendMsgButton::getSmallHeight(), 36);
  makeButton(SendMsgButton::getSmallHeight());
  EXPECT_TRUE(button->mouseDetectEnable());
  EXPECT_FALSE(button->buttonDraging());
  EXPECT_EQ(button->sendButtonImageName(), QStringLiteral("chatbar-send"));
  EXPECT_FALSE(StyleUtil::getImageByName(QStringLiteral("chatbar-send")).isNull());
  EXPECT_FALSE(StyleUtil::getImageByName(QStringLiteral("chatbar-send_2")).isNull());
  EXPECT_DOUBLE_EQ(button->sendButtonBottomConstraint(), 4);
  EXPECT_EQ(iconBottomOffset(), 4);
  EXPECT_EQ(icon()->geometry().center().x(), button->width() / 2 - 1);
  EXPECT_TRUE(icon()->cursor().shape() == Qt::PointingHandCursor);

  // The track fills the button with semicircular ends, and shows nothing yet.
  BVGradientView* track = button->gradientView();
  EXPECT_EQ(track->geometry(), button->rect());
  EXPECT_DOUBLE_EQ(track->layer().cornerRadius, button->width() / 2.0);
  EXPECT_FALSE(track->colorArray().has_value());
  EXPECT_EQ(track->layer().backgroundColor.alpha(), 0);

  // The chat view makes it tall: it follows, the icon stays at the bottom.
  button->resize(SendMsgButton::kTrackWidth, static_cast<int>(SendMsgButton::getMaxHeight()));
  EXPECT_EQ(track->geometry(), button->rect());
  EXPECT_EQ(iconBottomOffset(), 4);
  button->resize(SendMsgButton::kTrackWidth, static_cast<int>(SendMsgButton::getSmallHeight()));
  EXPECT_FALSE(testsupport::saveSnapshot(button.get(), QStringLiteral("SendMsgButton-rest")).isNull());
}

TEST_F(SendMsgButtonTest, DraggingReportsTheHeightReachedAsAFraction) {
  makeButton();
  // The pointer came in over the icon, as it does before any press.
  buttonstest::sendEnter(icon());
  struct Case {
    double pointerHeight;
    double fraction;
    double offset;
  };
  // Sixteen points of grip under the pointer; clamped at 0 and at 168 (a fraction of exactly 1).
  for (const Case& c : {Case{0, 0, 0}, Case{10, 0, 0}, Case{16, 0, 0}, Case{58, 0.25, 42}, Case{100, 0.5, 84},
                        Case{184, 1, 168}, Case{199, 1, 168}, Case{260, 1, 168}}) {
    delegate.clear();
    press();
    dragTo(c.pointerHeight);
    ASSERT_EQ(delegate.calls, (QStringList{"down", "drag"})) << c.pointerHeight;
    EXPECT_DOUBLE_EQ(delegate.fractions.last(), c.fraction) << c.pointerHeight;
    EXPECT_DOUBLE_EQ(button->sendButtonBottomConstraint(), c.offset) << c.pointerHeight;
    EXPECT_EQ(iconBottomOffset(), static_cast<int>(c.offset)) << c.pointerHeight;
    EXPECT_TRUE(button->buttonDraging());
    EXPECT_EQ(button->sendButtonImageName(), QStringLiteral("chatbar-send_2"));
    if (c.pointerHeight == 100) {
      EXPECT_FALSE(testsupport::saveSnapshot(button.get(), QStringLiteral("SendMsgButton-dragged-half")).isNull());
    }
    releaseAt(atHeight(c.pointerHeight));
  }

  // Several moves in one drag: each reports where the icon went, the pointer off to the side too.
  delegate.clear();
  press();
  dragTo(100);
  dragTo(150, 80);
  dragTo(40, -30);
  EXPECT_EQ(delegate.fractions, (QList<double>{84.0 / 168, 134.0 / 168, 24.0 / 168}));
  EXPECT_EQ(iconBottomOffset(), 24);
  for (SendMsgButton* reported : delegate.buttons) EXPECT_EQ(reported, button.get());
}

TEST_F(SendMsgButtonTest, ReleaseCountsInsideTheTrackOrAfterADrag) {
  makeButton();
  // A plain click: press and release, no drag and no fraction.
  QTest::mouseClick(icon(), Qt::LeftButton, Qt::NoModifier, icon()->rect().center());
  EXPECT_EQ(delegate.calls, (QStringList{"down", "up"}));
  EXPECT_TRUE(delegate.fractions.isEmpty());

  // Pressed, dragged off the track and released outside: still a click, and all back at rest.
  delegate.clear();
  press();
  dragTo(120);
  dragTo(300, 200);
  releaseAt(atHeight(300, 200));
  EXPECT_EQ(delegate.calls, (QStringList{"down", "drag", "drag", "up"}));
  EXPECT_DOUBLE_EQ(button->sendButtonBottomConstraint(), 4);
  EXPECT_EQ(iconBottomOffset(), 4);
  EXPECT_EQ(button->sendButtonImageName(), QStringLiteral("chatbar-send"));
  EXPECT_FALSE(button->buttonDraging());

  // Detection off: a plain button. The press still shows the pressed icon and is reported, a
  // release inside the track counts, one outside does not; moves do nothing.
  button->setMouseDetectEnable(false);
  EXPECT_FALSE(button->mouseDetectEnable());
  delegate.clear();
  press();
  EXPECT_EQ(button->sendButtonImageName(), QStringLiteral("chatbar-send_2"));
  EXPECT_FALSE(button->buttonDraging());
  dragTo(120);
  EXPECT_EQ(iconBottomOffset(), 4);
  releaseAt(atHeight(30, 30));
  EXPECT_EQ(delegate.calls, (QStringList{"down", "up"}));
  EXPECT_EQ(button->sendButtonImageName(), QStringLiteral("chatbar-send"));

  delegate.clear();
  press();
  dragTo(300, 200);
  releaseAt(atHeight(300, 200));
  EXPECT_EQ(delegate.calls, (QStringList{"down"}));
  EXPECT_EQ(button->sendButtonImageName(), QStringLiteral("chatbar-send"));

  // Just outside each edge of the track.
  for (const QPoint& outside : {QPoint(-1, 100), QPoint(SendMsgButton::kTrackWidth, 100), QPoint(18, -1),
                                QPoint(18, static_cast<int>(SendMsgButton::getMaxHeight()))}) {
    delegate.clear();
    press();
    releaseAt(icon()->mapFrom(button.get(), outside));
    EXPECT_EQ(delegate.calls, (QStringList{"down"})) << outside.x() << "," << outside.y();
  }
}

TEST_F(SendMsgButtonTest, HoverLightsTheTrackUntilThePointerLeaves) {
  makeButton();
  QTest::mouseMove(button.get(), QPoint(18, 10));  // over the track, away from the icon
  delegate.clear();
  QTest::mouseMove(icon(), icon()->rect().center());
  EXPECT_EQ(delegate.calls, (QStringList{"in"}));
  BVGradientView* track = button->gradientView();
  ASSERT_TRUE(track->colorArray().has_value());
  EXPECT_EQ(*track->colorArray(), (QList<QColor>{hex("7de379"), hex("16ada5"), hex("5978f4")}));
  EXPECT_DOUBLE_EQ(track->startHeightRatio(), 0);
  EXPECT_DOUBLE_EQ(track->heightRatio(), 1);
  EXPECT_DOUBLE_EQ(track->startWidthRatio(), 0);
  EXPECT_DOUBLE_EQ(track->widthRatio(), 1);
  EXPECT_FALSE(track->fillAllColor());
  expectGradientEnds(button.get(), hex("7de379"), hex("5978f4"));
  EXPECT_FALSE(testsupport::saveSnapshot(button.get(), QStringLiteral("SendMsgButton-hover")).isNull());

  // A click keeps the colours (the pointer is still there), back at rest otherwise.
  QTest::mouseClick(icon(), Qt::LeftButton, Qt::NoModifier, icon()->rect().center());
  EXPECT_TRUE(track->colorArray().has_value());
  EXPECT_EQ(track->colorArray()->size(), 3);

  delegate.clear();
  QTest::mouseMove(button.get(), QPoint(18, 10));
  EXPECT_EQ(delegate.calls, (QStringList{"out"}));
  ASSERT_TRUE(track->colorArray().has_value());
  EXPECT_EQ(*track->colorArray(), (QList<QColor>{QColor(Qt::transparent)}));
  const QImage cleared = buttonstest::render(track, Qt::white);
  EXPECT_EQ(cleared.pixelColor(18, 100), QColor(Qt::white));
  EXPECT_EQ(cleared.pixelColor(18, 190), QColor(Qt::white));
}

TEST_F(SendMsgButtonTest, LeavingDuringADragIsIgnoredUntilTheRelease) {
  makeButton();
  buttonstest::sendEnter(icon());
  press();
  dragTo(150);
  delegate.clear();
  // The pointer crosses off the icon while pressed: the track stays lit and tall.
  buttonstest::sendLeave(icon());
  EXPECT_TRUE(delegate.calls.isEmpty());
  EXPECT_EQ(button->gradientView()->colorArray()->size(), 3);
  releaseAt(atHeight(150));
  EXPECT_EQ(delegate.calls, (QStringList{"up"}));
  // Once released, leaving is heard.
  buttonstest::sendLeave(icon());
  EXPECT_EQ(delegate.calls, (QStringList{"up", "out"}));
}

TEST_F(SendMsgButtonTest, WithDetectionOffHoverShowsNothing) {
  makeButton();
  button->setMouseDetectEnable(false);
  QTest::mouseMove(button.get(), QPoint(18, 10));
  QTest::mouseMove(icon(), icon()->rect().center());
  QTest::mouseMove(button.get(), QPoint(18, 10));
  buttonstest::sendEnter(icon());
  buttonstest::sendLeave(icon());
  EXPECT_TRUE(delegate.calls.isEmpty());
  EXPECT_FALSE(button->gradientView()->colorArray().has_value());

  // On again: hover works as before.
  button->setMouseDetectEnable(true);
  buttonstest::sendEnter(icon());
  EXPECT_EQ(delegate.calls, (QStringList{"in"}));
}

TEST_F(SendMsgButtonTest, AGoneDelegateHearsNothingAndTheButtonStillWorks) {
  makeButton();
  delegate.lifetime.reset();
  buttonstest::sendEnter(icon());
  press();
  dragTo(100);
  EXPECT_EQ(iconBottomOffset(), 84);
  releaseAt(atHeight(100));
  EXPECT_TRUE(delegate.calls.isEmpty());
  EXPECT_EQ(iconBottomOffset(), 4);
  EXPECT_TRUE(button->gradientView()->colorArray().has_value());

  // No delegate at all.
  button->setDelegate(nullptr);
  press();
  dragTo(50);
  releaseAt(atHeight(50));
  EXPECT_EQ(iconBottomOffset(), 4);
}

TEST_F(SendMsgButtonTest, ResetUIReturnsToRest) {
  makeButton();
  press();
  dragTo(120);
  button->resetUI();
  EXPECT_FALSE(button->buttonDraging());
  EXPECT_DOUBLE_EQ(button->sendButtonBottomConstraint(), 4);
  EXPECT_EQ(iconBottomOffset(), 4);
  EXPECT_EQ(button->sendButtonImageName(), QStringLiteral("chatbar-send"));
  EXPECT_EQ(button->gradientView()->layer().backgroundColor.alpha(), 0);
  releaseAt(atHeight(120));
}

TEST_F(SendMsgButtonBrandedTest, TheBrandedEditionLightsTheTrackRed) {
  makeButton();
  buttonstest::sendEnter(icon());
  ASSERT_TRUE(button->gradientView()->colorArray().has_value());
  EXPECT_EQ(*button->gradientView()->colorArray(), (QList<QColor>{hex("FE8E7D"), hex("FB655B"), hex("F93534")}));
  expectGradientEnds(button.get(), hex("FE8E7D"), hex("F93534"));
  EXPECT_FALSE(testsupport::saveSnapshot(button.get(), QStringLiteral("SendMsgButton-hover-branded")).isNull());
}
