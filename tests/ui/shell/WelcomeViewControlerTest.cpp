// The welcome pane of the main window: the program's logo, untinted, on the window colour.
#include <gtest/gtest.h>

#include <QTest>

#include "TestSupport.h"
#include "ui/foundation/DisableDropDragImageView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/shell/WelcomeViewControler.h"

namespace {

// The background is compared with this exact value, and any other pixel inside the logo's area
// counts as drawn.
const QColor kWindowColour(0xFA, 0xFA, 0xFA);

TEST(WelcomeViewControlerTest, ShowsTheLogoUntintedOnTheWindowColour) {
  // Checked for null first because two null images compare equal, which would let the comparison
  // with the pane's image pass with no logo at all.
  const QImage logo = StyleUtil::getImageByName(QStringLiteral("login_logo"));
  ASSERT_FALSE(logo.isNull()) << "the named image \"login_logo\" is missing";

  WelcomeViewControler pane;
  ASSERT_NE(pane.logoImageView(), nullptr);
  EXPECT_EQ(pane.logoImageView()->image(), logo) << "the image as named, without a mask colour";

  pane.resize(700, 600);
  pane.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
  const QImage image = pane.grab().toImage();
  EXPECT_EQ(image.pixelColor(3, 3), kWindowColour);
  // Together with (3, 3) this samples two opposite corners, outside the centred logo.
  EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), kWindowColour);

  // The logo is drawn, in the middle of the pane.
  const QRect logoArea = pane.logoImageView()->geometry();
  EXPECT_TRUE(logoArea.contains(pane.rect().center()));
  int drawn = 0;
  // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=.
  for (int y = logoArea.top(); y <= logoArea.bottom(); ++y) {
    for (int x = logoArea.left(); x <= logoArea.right(); ++x) {
      if (image.pixelColor(x, y) != kWindowColour) ++drawn;
    }
  }
  // More than a twentieth of the area must differ from the background: over 500 pixels for an area
  // of 100 by 100. A logo may leave much of its rectangle empty.
  EXPECT_GT(drawn, logoArea.width() * logoArea.height() / 20) << "the logo covers part of its area";
  testsupport::saveSnapshot(&pane, QStringLiteral("WelcomeViewControler"));
}

}  // namespace
