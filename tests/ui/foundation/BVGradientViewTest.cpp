// The gradient view: its defaults and the direction of its gradient.
#include <gtest/gtest.h>

#include "ButtonsTestSupport.h"
#include "TestSupport.h"
#include "ui/foundation/BVGradientView.h"

using buttonstest::render;

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

TEST(BVGradientViewTest, Defaults) {
  BVGradientView view;
  EXPECT_FALSE(view.colorArray().has_value());
  EXPECT_EQ(view.startWidthRatio(), 0);
  EXPECT_EQ(view.startHeightRatio(), 1);
  EXPECT_EQ(view.widthRatio(), 1);
  // 0.76 has no exact binary form, so it is compared as a double with tolerance, while 0 and 1 are
  // exact.
  EXPECT_DOUBLE_EQ(view.heightRatio(), 0.76);
  EXPECT_TRUE(view.fillAllColor());
  EXPECT_EQ(view.layer().backgroundColor.alpha(), 0);
}

TEST(BVGradientViewTest, DefaultAxisRunsFromTopLeftToAQuarterDownTheRight) {
  BVGradientView view;
  view.resize(200, 100);
  view.setColorArray(QList<QColor>{kRed, kBlue});
  view.redrawView();
  view.show();
  const QImage image = render(&view);
  EXPECT_COLOR_NEAR(image.pixelColor(0, 0), kRed);
  // The axis ends at (200, 24); everything past it, the lower right, is the last colour.
  EXPECT_COLOR_NEAR(image.pixelColor(199, 99), kBlue);
  // Height ratio 0.76 puts the end at y = (1 - 0.76) * 100 = 24. This pixel projects to just over
  // 1 on the axis, so it already has the filled colour.
  EXPECT_COLOR_NEAR(image.pixelColor(199, 30), kBlue);
  // Halfway along the axis.
  const QColor half = image.pixelColor(100, 12);
  // The middle of pixel (100, 12) projects to about 0.503, which gives red near 127 and blue near
  // 128, within the tolerance of 4.
  EXPECT_NEAR(half.red(), 128, 4);
  EXPECT_NEAR(half.blue(), 127, 4);
  testsupport::saveSnapshot(&view, "BVGradientView-normal");
  buttonstest::sendEnter(&view);
  testsupport::saveSnapshot(&view, "BVGradientView-hover");
}

TEST(BVGradientViewTest, NoGradientWithoutColoursOrWhenEmpty) {
  BVGradientView view;
  view.resize(50, 50);
  view.setLayerBackgroundColor(QColor(0, 255, 0));
  view.show();
  // Both ways of having no colours, no list and an empty list, must leave the layer's own green
  // visible.
  for (const auto& colors : {std::optional<QList<QColor>>(), std::optional<QList<QColor>>(QList<QColor>{})}) {
    view.setColorArray(colors);
    view.redrawView();
    EXPECT_COLOR_NEAR(render(&view).pixelColor(25, 25), QColor(0, 255, 0));
  }
  // A single colour is enough to bring the gradient back over the green layer.
  view.setColorArray(QList<QColor>{kRed});
  view.redrawView();
  EXPECT_COLOR_NEAR(render(&view).pixelColor(25, 25), kRed);
}

TEST(BVGradientViewTest, RatiosMoveTheAxis) {
  BVGradientView view;
  view.resize(100, 100);
  view.setColorArray(QList<QColor>{kRed, kBlue});
  // Left to right across the middle, nothing filled beyond the ends.
  view.setStartHeightRatio(0.5);
  view.setHeightRatio(0.5);
  view.setStartWidthRatio(0.25);
  // The axis runs from x = 25 to x = 75 at y = 50, so the colours form vertical bands and the y of
  // a sample does not matter.
  view.setWidthRatio(0.75);
  view.setFillAllColor(false);
  view.redrawView();
  view.show();
  // The layer is clear by default, so the green backdrop passed here shows wherever the gradient
  // does not paint: x 10 lies before the start and x 90 past the end. Pixels 25 and 74 are the
  // first and last inside, at about 0.01 and 0.99.
  const QImage image = render(&view, QColor(0, 255, 0));
  EXPECT_COLOR_NEAR(image.pixelColor(10, 10), QColor(0, 255, 0));
  EXPECT_COLOR_NEAR(image.pixelColor(90, 90), QColor(0, 255, 0));
  EXPECT_COLOR_NEAR(image.pixelColor(25, 90), kRed);
  EXPECT_COLOR_NEAR(image.pixelColor(74, 10), kBlue);
}

}  // namespace
