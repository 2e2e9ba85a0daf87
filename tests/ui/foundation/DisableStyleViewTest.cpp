// The disabled look of a container: one translucent white mask over the content.
#include <gtest/gtest.h>

#include <QPushButton>

#include "ButtonsTestSupport.h"
#include "TestSupport.h"
#include "ui/foundation/DisableMaskView.h"
#include "ui/foundation/DisableStyleView.h"

namespace {

// A black 120 by 60 view with one button at (10, 10), sized 60 by 30. Points such as (100, 50) lie
// outside the button and show only the backdrop, which makes the blended colour easy to work out.
struct Fixture {
  DisableStyleView view;
  QPushButton* content = nullptr;

  Fixture() {
    view.resize(120, 60);
    view.setAutoFillBackground(true);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0));
    view.setPalette(palette);
    // The view is the parent and deletes the button, so `content` must not be deleted here.
    content = new QPushButton(QStringLiteral("Tap"), &view);
    content->setGeometry(10, 10, 60, 30);
    view.show();
  }

  // Children come in the order they were added, so the last one is the newest mask.
  QList<DisableMaskView*> masks() const { return view.findChildren<DisableMaskView*>(Qt::FindDirectChildrenOnly); }
};

TEST(DisableStyleViewTest, StartsEnabled) {
  DisableStyleView view;
  EXPECT_FALSE(view.disableStyle());
  EXPECT_EQ(view.maskView(), nullptr);
}

TEST(DisableStyleViewTest, DisablingLaysOneMaskOnTop) {
  Fixture f;
  testsupport::saveSnapshot(&f.view, "DisableStyleView-normal");
  f.view.setDisableStyle(true);
  auto* mask = qobject_cast<DisableMaskView*>(f.view.maskView());
  ASSERT_NE(mask, nullptr);
  EXPECT_TRUE(f.view.disableStyle());
  EXPECT_EQ(mask->geometry(), f.view.rect());
  // Qt paints siblings in list order, so the last child covers the others.
  EXPECT_EQ(f.view.children().last(), mask);  // topmost
  EXPECT_EQ(mask->cursor().shape(), Qt::ForbiddenCursor);
  EXPECT_EQ(mask->layer().backgroundColor.rgb(), QColor(255, 255, 255).rgb());
  EXPECT_NEAR(mask->layer().backgroundColor.alphaF(), 0.6, 0.01);
  // Clicks over the content land on the mask.
  EXPECT_EQ(f.view.childAt(20, 20), mask);

  // 60 % white over the black backdrop.
  const QImage image = buttonstest::render(&f.view);
  // 0.6 * 255 + 0.4 * 0 = 153.
  EXPECT_NEAR(image.pixelColor(100, 50).red(), 153, 2);
  testsupport::saveSnapshot(&f.view, "DisableStyleView-disabled");

  // Disabling twice must keep the same mask. A second layer would let only 0.4 * 0.4 = 16 % of the
  // content through.
  f.view.setDisableStyle(true);
  EXPECT_EQ(f.masks().size(), 1);
  EXPECT_EQ(f.view.maskView(), mask);
}

TEST(DisableStyleViewTest, EnablingRemovesTheMask) {
  Fixture f;
  f.view.setDisableStyle(true);
  f.view.setDisableStyle(false);
  EXPECT_FALSE(f.view.disableStyle());
  EXPECT_EQ(f.view.maskView(), nullptr);
  // No events run between the call and this check, so the mask must leave the child list at once;
  // deferred deletion alone would still leave it to be found.
  EXPECT_TRUE(f.masks().isEmpty());
  EXPECT_EQ(f.view.childAt(20, 20), f.content);
  f.view.setDisableStyle(false);
  EXPECT_TRUE(f.masks().isEmpty());

  f.view.setDisableStyle(true);
  EXPECT_EQ(f.masks().size(), 1);
}

TEST(DisableStyleViewTest, MaskFollowsTheEdges) {
  Fixture f;
  f.view.setDisableStyle(true);
  f.view.resize(300, 90);
  // The result is ignored on purpose of the check below, which reports the actual geometry if the
  // wait runs out.
  testsupport::spinUntil([&] { return f.view.maskView()->geometry() == QRect(0, 0, 300, 90); });
  EXPECT_EQ(f.view.maskView()->geometry(), QRect(0, 0, 300, 90));
}

TEST(DisableStyleViewTest, SetupMaskViewAlwaysAdds) {
  Fixture f;
  // Unlike setDisableStyle, a direct call does not look for an existing mask. Both stay as
  // children, and maskView() names the newer one.
  f.view.setupMaskView();
  f.view.setupMaskView();
  EXPECT_EQ(f.masks().size(), 2);
  EXPECT_EQ(f.view.maskView(), f.masks().last());
}

}  // namespace
