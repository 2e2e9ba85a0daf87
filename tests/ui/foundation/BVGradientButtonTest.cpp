// The gradient button: gradient axis and fills, and the white title label's life.
#include <gtest/gtest.h>

#include <QLabel>

#include "ButtonsTestSupport.h"
#include "TestSupport.h"
#include "ui/foundation/BVGradientButton.h"

using buttonstest::render;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 255, 0);

// A shown button of the given size, owned by the caller. It is shown because Qt delays resize
// events for hidden widgets and because a child label can only count as visible inside a visible
// parent. The label belongs to the button, so pointers to it end with the returned unique_ptr.
std::unique_ptr<BVGradientButton> makeButton(int w = 200, int h = 100) {
  auto button = std::make_unique<BVGradientButton>();
  button->resize(w, h);
  button->show();
  return button;
}

// The colour at fraction `t` of the way from `a` to `b`, blended channel by channel: 0 gives `a`,
// 1 gives `b`, and red to blue at 0.5 gives about (128, 0, 128). `t` has to stay within 0 to 1, or
// a channel may leave the range QColor accepts.
QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                          a.blueF() + (b.blueF() - a.blueF()) * t);
}

TEST(BVGradientButtonTest, Defaults) {
  BVGradientButton button;
  EXPECT_FALSE(button.colorArray().has_value());
  // Heights count upwards from the bottom edge, so the start (0, 1) is the top-left corner and the
  // end (1, 0) the bottom-right one.
  EXPECT_EQ(button.startWidthRatio(), 0);
  EXPECT_EQ(button.startHeightRatio(), 1);
  EXPECT_EQ(button.widthRatio(), 1);
  EXPECT_EQ(button.heightRatio(), 0);
  EXPECT_TRUE(button.fillAllColor());
  EXPECT_EQ(button.font().pixelSize(), 14);
  EXPECT_EQ(button.layer().backgroundColor.alpha(), 0);
  // Without colours there is no label, even when it is asked for through label().
  EXPECT_EQ(button.label(), nullptr);
}

// A pixel takes the colour of its projection on the axis: t = (200x + 100y) / (200² + 100²) for
// this size. For (199, 0) that is 39800 / 50000, or about 0.8, and for (100, 50) it is 0.5.
TEST(BVGradientButtonTest, DefaultAxisRunsFromTopLeftToBottomRight) {
  auto button = makeButton();
  button->setColorArray(QList<QColor>{kRed, kBlue});
  const QImage image = render(button.get());
  EXPECT_COLOR_NEAR(image.pixelColor(0, 0), kRed);
  EXPECT_COLOR_NEAR(image.pixelColor(199, 99), kBlue);
  // Halfway along the axis from (0, 0) to (200, 100).
  EXPECT_COLOR_NEAR(image.pixelColor(100, 50), mix(kRed, kBlue, 0.5));
  // The top-right corner projects to 0.8 of the axis.
  EXPECT_COLOR_NEAR(image.pixelColor(199, 0), mix(kRed, kBlue, 0.8));
  testsupport::saveSnapshot(button.get(), "BVGradientButton-normal");
  buttonstest::sendEnter(button.get());
  testsupport::saveSnapshot(button.get(), "BVGradientButton-hover");
}

TEST(BVGradientButtonTest, HeightRatiosCountFromTheBottomEdge) {
  auto button = makeButton();
  button->setColorArray(QList<QColor>{kRed, kBlue});
  // Bottom to top along the left edge: start height 0, end height 1.
  button->setStartHeightRatio(0);
  // With the start width ratio still 0, both ends lie on x = 0 and the axis is vertical; the
  // colour then depends on y alone.
  button->setWidthRatio(0);
  button->setHeightRatio(1);
  // The axis changed after the colours were set, so the drawing is refreshed once all three ratios
  // are in place.
  button->redrawView();
  const QImage image = render(button.get());
  // Sampled at pixel middles: row 99 has its middle at 99.5, which is 0.5 of 100 up from the
  // bottom, giving 0.005. Row 0 gives 0.995 and row 50 gives 0.495.
  EXPECT_COLOR_NEAR(image.pixelColor(100, 99), mix(kRed, kBlue, 0.005));
  EXPECT_COLOR_NEAR(image.pixelColor(100, 0), mix(kRed, kBlue, 0.995));
  EXPECT_COLOR_NEAR(image.pixelColor(0, 50), mix(kRed, kBlue, 0.495));
}

TEST(BVGradientButtonTest, NothingBeyondTheAxisEndsUnlessFilled) {
  auto button = makeButton();
  button->setLayerBackgroundColor(kGreen);
  button->setColorArray(QList<QColor>{kRed, kBlue});
  // A horizontal axis over the left half along the top edge.
  button->setWidthRatio(0.5);
  // The start stays at (0, 0). The end is at x = 0.5 * 200 = 100 and, as height ratio 1 is the top
  // edge, y = 0.
  button->setHeightRatio(1);
  button->setFillAllColor(false);
  button->redrawView();
  QImage image = render(button.get());
  // Colours run in bands at right angles to the axis, so y = 80 shows the same as the top edge. x
  // = 50 is halfway, and x = 150 lies past the end at 100.
  EXPECT_COLOR_NEAR(image.pixelColor(0, 80), kRed);
  EXPECT_COLOR_NEAR(image.pixelColor(50, 80), mix(kRed, kBlue, 0.5));
  EXPECT_COLOR_NEAR(image.pixelColor(150, 80), kGreen);  // the layer shows beyond the end

  button->setFillAllColor(true);
  button->redrawView();
  image = render(button.get());
  EXPECT_COLOR_NEAR(image.pixelColor(150, 80), kBlue);  // covered by the last colour
  EXPECT_COLOR_NEAR(image.pixelColor(0, 80), kRed);
}

TEST(BVGradientButtonTest, SingleColourWithFillPaintsTheWholeButton) {
  auto button = makeButton(120, 40);
  // One colour is enough for a gradient. The corners are sampled because they lie at or beyond the
  // ends of the diagonal axis, where an unfilled gradient would leave gaps.
  button->setColorArray(QList<QColor>{kGreen});
  const QImage image = render(button.get());
  for (QPoint p : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 39), QPoint(119, 39), QPoint(60, 20)})
    EXPECT_COLOR_NEAR(image.pixelColor(p), kGreen) << p.x() << "," << p.y();
}

TEST(BVGradientButtonTest, EmptyColoursDrawAPlainButtonWithoutLabel) {
  auto button = makeButton();
  // An empty list has a value, unlike nullopt, yet it counts as having no colours: no label is
  // made and the title stays with the button.
  button->setColorArray(QList<QColor>{});
  EXPECT_EQ(button->label(), nullptr);
  button->setTitle(QStringLiteral("OK"));
  EXPECT_EQ(button->title(), QStringLiteral("OK"));
  EXPECT_EQ(button->existingLabel(), nullptr);
  // No gradient: the backdrop shows in the corner, the title is drawn by the button itself.
  const QImage image = render(button.get());
  EXPECT_COLOR_NEAR(image.pixelColor(0, 0), QColor(0, 0, 0));
}

TEST(BVGradientButtonTest, LabelLooksAndPlace) {
  auto button = makeButton(200, 60);
  button->setColorArray(QList<QColor>{kRed, kBlue});
  QLabel* label = button->label();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->parentWidget(), button.get());
  EXPECT_TRUE(label->text().isEmpty());
  EXPECT_EQ(label->font().pixelSize(), 14);
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 255, 255));
  EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
  // The label must not paint a background or frame of its own, or it would cover the gradient
  // behind the text.
  EXPECT_FALSE(label->autoFillBackground());
  EXPECT_EQ(label->frameShape(), QFrame::NoFrame);
  // Without text interaction a QLabel ignores mouse events, so they pass on to its parent, the
  // button.
  EXPECT_EQ(label->textInteractionFlags(), Qt::NoTextInteraction);
  // A margin of 16 on each side leaves 200 - 32 = 168 for the text.
  EXPECT_EQ(label->geometry().left(), 16);
  EXPECT_EQ(label->geometry().width(), 200 - 32);
  // QRect::center() rounds down to a whole pixel: a label from y 20 to 39 has its centre at 29,
  // not 30. Hence the tolerance of 1.
  EXPECT_NEAR(label->geometry().center().y(), 30, 1);

  button->resize(300, 80);
  // The label may only follow the new size once events have run. The result of the wait is not
  // checked here because the next line reports the actual width.
  testsupport::spinUntil([&] { return label->geometry().width() == 300 - 32; });
  EXPECT_EQ(label->geometry().width(), 300 - 32);
  EXPECT_NEAR(label->geometry().center().y(), 40, 1);
}

TEST(BVGradientButtonTest, NoColoursHideTheLabelButKeepIt) {
  auto button = makeButton();
  button->setColorArray(QList<QColor>{kRed});
  QLabel* label = button->label();
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->isVisible());

  button->setColorArray(std::nullopt);
  // Removing the colours hides the label without deleting it, so a pointer taken earlier stays
  // valid and the same object comes back with the next colours.
  EXPECT_EQ(button->existingLabel(), label);
  EXPECT_FALSE(label->isVisible());

  button->setColorArray(QList<QColor>{kBlue});
  EXPECT_EQ(button->label(), label);
  EXPECT_TRUE(label->isVisible());
}

TEST(BVGradientButtonTest, TitlesGoToTheLabelOnceItExists) {
  auto button = makeButton();
  // Before any colour the plain title is the button's own.
  button->setTitle(QStringLiteral("Plain"));
  EXPECT_EQ(button->title(), QStringLiteral("Plain"));

  // The colours create the label and re-apply the plain title to it.
  button->setColorArray(QList<QColor>{kRed, kBlue});
  ASSERT_NE(button->existingLabel(), nullptr);
  EXPECT_EQ(button->existingLabel()->text(), QStringLiteral("Plain"));

  // Now a plain title only reaches the label.
  button->setTitle(QStringLiteral("Label only"));
  EXPECT_EQ(button->existingLabel()->text(), QStringLiteral("Label only"));
  // While the label exists, title() can differ from what is on screen: it still gives the button's
  // own title, not the label's text.
  EXPECT_EQ(button->title(), QStringLiteral("Plain"));
  button->setTitle(QString());
  EXPECT_EQ(button->existingLabel()->text(), QString());

  // An attributed title: a white centred copy on the label, the unchanged text on the button.
  foundation::AttributedTitle attributed;
  attributed.text = QStringLiteral("Styled");
  attributed.foregroundColor = kGreen;
  // The green and the left alignment are chosen to differ from the label's white and centred look,
  // so the checks below can tell the adjusted copy from the original.
  attributed.alignment = Qt::AlignLeft;
  button->setAttributedTitle(attributed);
  EXPECT_EQ(button->existingLabel()->text(), QStringLiteral("Styled"));
  EXPECT_EQ(button->existingLabel()->palette().color(QPalette::WindowText), QColor(255, 255, 255));
  EXPECT_TRUE(button->existingLabel()->alignment() & Qt::AlignHCenter);
  ASSERT_TRUE(button->attributedTitle().has_value());
  EXPECT_EQ(*button->attributedTitle(), attributed);
  EXPECT_EQ(button->title(), QStringLiteral("Styled"));

  // New colours re-apply the attributed title rather than the plain one.
  button->setTitle(QStringLiteral("Transient"));
  button->setColorArray(QList<QColor>{kBlue});
  EXPECT_EQ(button->existingLabel()->text(), QStringLiteral("Styled"));
}

TEST(BVGradientButtonTest, AttributedTitleWithoutLabelStaysOnTheButton) {
  auto button = makeButton();
  foundation::AttributedTitle attributed;
  attributed.text = QStringLiteral("Only the button");
  attributed.foregroundColor = kGreen;
  button->setAttributedTitle(attributed);
  EXPECT_EQ(button->existingLabel(), nullptr);
  EXPECT_EQ(button->title(), QStringLiteral("Only the button"));
  // The button draws it in its own colour: some green pixels on the black backdrop.
  const QImage image = render(button.get());
  bool green = false;
  // Both loops end at the first match. The limit of 200 instead of a full 255 allows for
  // antialiased strokes.
  for (int y = 0; y < image.height() && !green; ++y)
    for (int x = 0; x < image.width() && !green; ++x) green = image.pixelColor(x, y).green() > 200;
  EXPECT_TRUE(green);
  // A plain title afterwards replaces it.
  button->setTitle(QStringLiteral("Plain"));
  // Here the plain title clears the attributed one; with a label present it would have stayed
  // stored.
  EXPECT_FALSE(button->attributedTitle().has_value());
}

TEST(BVGradientButtonTest, LabelTitleShowsWhiteOverTheGradient) {
  auto button = makeButton(200, 50);
  // Two equal stops give a flat dark blue, far outside the tolerance of 40 around white, so the
  // white pixels counted can only come from the title.
  button->setColorArray(QList<QColor>{QColor(0, 0, 80), QColor(0, 0, 80)});
  button->setTitle(QStringLiteral("MMMM"));
  const QImage image = render(button.get());
  int white = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (buttonstest::near(image.pixelColor(x, y), QColor(255, 255, 255), 40)) ++white;
  EXPECT_GT(white, 10);
  testsupport::saveSnapshot(button.get(), "BVGradientButton-title");
}

}  // namespace
