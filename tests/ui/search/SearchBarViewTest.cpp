// The search bar's look, applied once or twice alike, and a rendering.
#include <gtest/gtest.h>

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/SearchBarView.h"

namespace {

// Takes one bar through its checks in order: the look it has straight after construction, then its
// pixels before and after a second applyStyle(), and only then the typed text, which would change
// the picture.
TEST(SearchBarView, FieldIsStyledAndStylingTwiceChangesNothing) {
  SearchBarView bar;
  bar.resize(260, 44);
  EXPECT_EQ(bar.textField()->placeholderText(), foundation::localized(QStringLiteral("btn_search")));
  EXPECT_FALSE(bar.textField()->hasFrame());
  EXPECT_EQ(bar.textField()->font().pixelSize(), 15);
  EXPECT_EQ(bar.textField()->palette().color(QPalette::PlaceholderText), QColor(QStringLiteral("#8D92A6")));
  const auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(bar.bgView()->graphicsEffect());
  ASSERT_TRUE(shadow);
  const QImage first = bar.grab().toImage();
  bar.applyStyle();
  // Compares pointers, not looks: QWidget::setGraphicsEffect() deletes the effect it replaces, so
  // a restyle that installed a new shadow would fail here.
  EXPECT_EQ(bar.bgView()->graphicsEffect(), shadow);
  EXPECT_EQ(bar.grab().toImage(), first);
  // The owner reads and clears the field.
  bar.textField()->setText(QStringLiteral("board"));
  EXPECT_EQ(bar.textField()->text(), QStringLiteral("board"));
  testsupport::saveSnapshot(&bar, QStringLiteral("search-bar"));
}

}  // namespace
