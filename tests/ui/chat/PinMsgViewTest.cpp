// The pinned-message bar's three forms: the frame of every child (the bar's layouts count y
// from the bottom edge; Qt frames count from the top), colours, fonts and images, each click
// reaching the delegate, and the children following the bar when the host resizes it.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "PinMsgTestSupport.h"
#include "TestSupport.h"
#include "ui/foundation/LayerView.h"

using pintest::kBarWidth;
using pintest::kFoldedHeight;

namespace {

QColor hex(const char* text) {
  return StyleUtil::colorWithHex(QString::fromLatin1(text));
}

std::unique_ptr<PinMsgView> makeBar(const QString& title, int width = kBarWidth) {
  auto bar = std::make_unique<PinMsgView>(QRect(0, 0, width, 70), kFoldedHeight);
  bar->titleLabel()->setText(title);
  return bar;
}

// A Qt frame, from the bar's top edge.
QRect frameOf(const QWidget* child) {
  return child->geometry();
}

// A click as the window system delivers it: to whatever child lies under the point.
void clickAt(PinMsgView* bar, QPoint at) {
  QWidget* window = bar->window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, bar->mapTo(window, at));
}

bool hasInk(const QPushButton* button) {
  const QImage image = button->icon().pixmap(18, 18).toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).alpha() > 0) return true;
  return false;
}

}  // namespace

TEST(PinMsgViewTest, ANewBarIsFoldedToItsFoldedHeightWithEveryChildCentred) {
  auto bar = makeBar(pintest::kShort);
  EXPECT_EQ(bar->type(), PinMsgView::kTypeFolded);
  EXPECT_EQ(bar->noramlHeight(), 70);
  EXPECT_EQ(bar->foldedHeight(), kFoldedHeight);
  EXPECT_EQ(bar->height(), 52);
  EXPECT_EQ(bar->width(), kBarWidth);
  EXPECT_FALSE(bar->countLabel()->isHidden());
  EXPECT_FALSE(bar->icon()->isHidden());
  EXPECT_TRUE(bar->subTitleLabel()->isHidden());
  EXPECT_TRUE(bar->subTitleBGView()->isHidden());

  const int rightX = kBarWidth - 10 - 18;
  EXPECT_EQ(frameOf(bar->icon()), QRect(20, 14, 24, 24));
  EXPECT_EQ(frameOf(bar->countLabel()), QRect(44, 14, 20, 24));
  EXPECT_EQ(frameOf(bar->titleLabel()), QRect(64, 14, rightX - 8 - 64, 24));
  EXPECT_EQ(frameOf(bar->rightButton()), QRect(rightX, 17, 18, 18));
  EXPECT_EQ(frameOf(bar->leftButton()), QRect(0, 0, rightX, 52));
  EXPECT_EQ(frameOf(bar->separatorLine()), QRect(0, 51, kBarWidth, 1));
  EXPECT_EQ(PinMsgView::titleWidthForBarWidth(kBarWidth), bar->titleLabel()->width());

  // Looks: colours, fonts, the background of the sender line, the separator.
  EXPECT_EQ(bar->titleLabel()->textColor(), hex("de000000"));
  EXPECT_EQ(bar->titleLabel()->textColor().alpha(), 0xde);
  EXPECT_EQ(bar->titleLabel()->font().pixelSize(), 16);
  EXPECT_EQ(bar->countLabel()->textColor(), hex("00D790"));
  EXPECT_EQ(bar->countLabel()->font().pixelSize(), 16);
  EXPECT_EQ(bar->subTitleLabel()->textColor(), hex("00D790"));
  EXPECT_EQ(bar->subTitleLabel()->font().pixelSize(), 12);
  EXPECT_EQ(bar->subTitleBGView()->layer().backgroundColor, hex("1A000000"));
  EXPECT_EQ(bar->subTitleBGView()->layer().cornerRadius, 8);
  EXPECT_EQ(bar->separatorLine()->layer().backgroundColor, hex("E5E5E5"));
  EXPECT_TRUE(bar->leftButton()->text().isEmpty());
  EXPECT_TRUE(bar->rightButton()->text().isEmpty());
  EXPECT_TRUE(bar->leftButton()->icon().isNull());
  EXPECT_TRUE(hasInk(bar->rightButton()));
  ASSERT_FALSE(bar->icon()->pixmap().isNull());
  EXPECT_EQ(bar->icon()->pixmap().size(), QSize(24, 24));
}

TEST(PinMsgViewTest, ExpandedHeightFollowsTheTitlesLines) {
  const struct {
    const char* name;
    QString title;
    int barHeight;
    int titleHeight;
  } cases[] = {
      {"one line", pintest::kShort, 70, 24},
      {"empty", QString(), 70, 24},
      {"emoji only", pintest::kEmoji, 70, 24},
      {"wraps", pintest::kLong, 90, 44},
      {"right-to-left, wraps", pintest::kArabic + QStringLiteral(" ") + pintest::kArabic, 90, 44},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bar = makeBar(c.title);
    bar->setType(PinMsgView::kTypeExpanded);
    EXPECT_EQ(bar->type(), PinMsgView::kTypeExpanded);
    ASSERT_EQ(bar->height(), c.barHeight);
    EXPECT_TRUE(bar->countLabel()->isHidden());
    EXPECT_FALSE(bar->icon()->isHidden());
    EXPECT_FALSE(bar->subTitleLabel()->isHidden());
    EXPECT_FALSE(bar->subTitleBGView()->isHidden());

    // Bottom up: the sender line 8 above the bottom, the title 4 above it, the icon and the
    // right button hanging from the title's top edge.
    const int h = c.barHeight;
    const int rightX = kBarWidth - 28;
    EXPECT_EQ(bar->bottomUpFrame(bar->subTitleLabel()), QRectF(64, 8, rightX - 8 - 64, 15));
    EXPECT_EQ(frameOf(bar->subTitleLabel()), QRect(64, h - 8 - 15, rightX - 72, 15));
    EXPECT_EQ(frameOf(bar->subTitleBGView()), frameOf(bar->subTitleLabel()));
    EXPECT_EQ(bar->bottomUpFrame(bar->titleLabel()), QRectF(64, 27, rightX - 72, c.titleHeight));
    EXPECT_EQ(frameOf(bar->titleLabel()).top(), 19);
    EXPECT_EQ(frameOf(bar->icon()), QRect(20, 19, 24, 24));
    EXPECT_EQ(frameOf(bar->rightButton()), QRect(rightX, 19, 18, 18));
    EXPECT_EQ(frameOf(bar->leftButton()), QRect(0, 0, rightX, h));
    EXPECT_EQ(frameOf(bar->separatorLine()), QRect(0, h - 1, kBarWidth, 1));
    EXPECT_TRUE(hasInk(bar->rightButton()));
    // The host's row height for the same text is the bar's own.
    EXPECT_EQ(PinMsgView::getNeedHeightByText(c.title, kBarWidth), c.barHeight);
  }
}

TEST(PinMsgViewTest, TheTipIsAThinRowWithoutIconOrCount) {
  auto bar = makeBar(QStringLiteral("Don't show again"));
  bar->setType(PinMsgView::kTypeTip);
  EXPECT_EQ(bar->type(), PinMsgView::kTypeTip);
  EXPECT_EQ(bar->height(), 32);
  EXPECT_TRUE(bar->icon()->isHidden());
  EXPECT_TRUE(bar->countLabel()->isHidden());
  EXPECT_TRUE(bar->subTitleLabel()->isHidden());
  EXPECT_TRUE(bar->subTitleBGView()->isHidden());
  const int rightX = kBarWidth - 28;
  EXPECT_EQ(frameOf(bar->titleLabel()), QRect(20, 8, rightX - 8 - 20, 16));
  EXPECT_EQ(frameOf(bar->rightButton()), QRect(rightX, 7, 18, 18));
  EXPECT_EQ(frameOf(bar->leftButton()), QRect(0, 0, rightX, 32));
  EXPECT_EQ(frameOf(bar->separatorLine()), QRect(0, 31, kBarWidth, 1));
  EXPECT_EQ(bar->titleLabel()->textColor(), hex("8A000000"));
  EXPECT_EQ(bar->titleLabel()->font().pixelSize(), 12);
  EXPECT_TRUE(hasInk(bar->rightButton()));

  // Any other number is the tip as well.
  auto other = makeBar(QStringLiteral("x"));
  other->setType(7);
  EXPECT_EQ(other->type(), 7);
  EXPECT_EQ(other->height(), 32);
  EXPECT_TRUE(other->icon()->isHidden());
}

TEST(PinMsgViewTest, SwitchingFormsRestoresEachFormsOwnLayout) {
  auto bar = makeBar(pintest::kLong);
  const QImage foldedArrow = bar->rightButton()->icon().pixmap(18, 18).toImage();
  bar->setType(PinMsgView::kTypeExpanded);
  const QImage close = bar->rightButton()->icon().pixmap(18, 18).toImage();
  EXPECT_EQ(bar->height(), 90);
  bar->setType(PinMsgView::kTypeTip);
  const QImage upArrow = bar->rightButton()->icon().pixmap(18, 18).toImage();
  EXPECT_NE(foldedArrow, close);
  EXPECT_NE(foldedArrow, upArrow);
  EXPECT_NE(close, upArrow);

  // From the tip back to folded: the title regains its place, font, colour and height.
  bar->setType(PinMsgView::kTypeFolded);
  EXPECT_EQ(bar->height(), 52);
  EXPECT_EQ(frameOf(bar->titleLabel()), QRect(64, 14, kBarWidth - 100, 24));
  EXPECT_EQ(bar->titleLabel()->font().pixelSize(), 16);
  EXPECT_EQ(bar->titleLabel()->textColor(), hex("de000000"));
  EXPECT_FALSE(bar->icon()->isHidden());
  EXPECT_FALSE(bar->countLabel()->isHidden());
  EXPECT_EQ(bar->rightButton()->icon().pixmap(18, 18).toImage(), foldedArrow);

  // From the tip to expanded, measured with the restored 16-pixel font and width.
  bar->setType(PinMsgView::kTypeTip);
  bar->setType(PinMsgView::kTypeExpanded);
  EXPECT_EQ(bar->height(), 90);
  EXPECT_EQ(bar->bottomUpFrame(bar->titleLabel()), QRectF(64, 27, kBarWidth - 100, 44));

  // A shorter text set while expanded takes effect at the next switch.
  bar->titleLabel()->setText(pintest::kShort);
  bar->setType(PinMsgView::kTypeExpanded);
  EXPECT_EQ(bar->height(), 70);
  EXPECT_EQ(frameOf(bar->titleLabel()), QRect(64, 19, kBarWidth - 100, 24));
}

TEST(PinMsgViewTest, NeededHeightAgreesWithTheExpandedBar) {
  EXPECT_EQ(PinMsgView::getNeedHeightByText(QString(), kBarWidth), 70);
  EXPECT_EQ(PinMsgView::getNeedHeightByText(QStringLiteral(""), kBarWidth), 70);
  EXPECT_EQ(PinMsgView::getNeedHeightByText(pintest::kShort, kBarWidth), 70);
  EXPECT_EQ(PinMsgView::getNeedHeightByText(pintest::kLong, kBarWidth), 90);
  EXPECT_EQ(PinMsgView::getNeedHeightByText(pintest::kShort + QStringLiteral("\n") + pintest::kShort, kBarWidth), 90);

  // Titles that grow a letter at a time across the wrapping point: the row the host makes and
  // the bar laid out in it must agree on every one of them, including those that only just fit.
  const QFontMetricsF metrics(makeBar(QString())->titleLabel()->font());
  QString title;
  bool sawOneLine = false;
  bool sawTwoLines = false;
  while (metrics.horizontalAdvance(title) < kBarWidth) {
    title += QStringLiteral("m");
    auto bar = makeBar(title);
    bar->setType(PinMsgView::kTypeExpanded);
    ASSERT_EQ(PinMsgView::getNeedHeightByText(title, kBarWidth), bar->height()) << title.size() << " letters";
    (bar->height() == 70 ? sawOneLine : sawTwoLines) = true;
  }
  EXPECT_TRUE(sawOneLine);
  EXPECT_TRUE(sawTwoLines);
}

TEST(PinMsgViewTest, EveryClickReachesTheDelegateAsItsButton) {
  for (int type : {PinMsgView::kTypeFolded, PinMsgView::kTypeExpanded, PinMsgView::kTypeTip}) {
    SCOPED_TRACE(type);
    pintest::PinList list;
    PinMsgView* bar = list.add(type, pintest::kShort);
    list.show();
    QSignalSpy left(bar, &PinMsgView::pinMsgViewOnLeftButton);
    QSignalSpy right(bar, &PinMsgView::pinMsgViewOnRightButton);

    // Over the icon, the count, the title, the sender line, the far left and just left of the
    // right button: all the left button.
    QList<QPoint> leftPoints{QPoint(2, 2), bar->titleLabel()->geometry().center(),
                             QPoint(bar->rightButton()->x() - 1, bar->height() / 2)};
    if (type != PinMsgView::kTypeTip) leftPoints << bar->icon()->geometry().center();
    if (type == PinMsgView::kTypeFolded) leftPoints << bar->countLabel()->geometry().center();
    if (type == PinMsgView::kTypeExpanded) leftPoints << bar->subTitleLabel()->geometry().center();
    for (const QPoint& at : leftPoints) clickAt(bar, at);
    ASSERT_EQ(left.count(), leftPoints.size());
    EXPECT_EQ(right.count(), 0);
    for (const auto& call : left) {
      EXPECT_EQ(call.at(0).value<PinMsgView*>(), bar);
      EXPECT_EQ(call.at(1).value<QPushButton*>(), bar->leftButton());
    }

    clickAt(bar, bar->rightButton()->geometry().center());
    ASSERT_EQ(right.count(), 1);
    EXPECT_EQ(right.at(0).at(0).value<PinMsgView*>(), bar);
    EXPECT_EQ(right.at(0).at(1).value<QPushButton*>(), bar->rightButton());
    // The right margin belongs to neither button.
    clickAt(bar, QPoint(bar->width() - 3, bar->height() / 2));
    EXPECT_EQ(right.count(), 1);
    EXPECT_EQ(left.count(), leftPoints.size());
    // The bar does nothing by itself: its form is unchanged.
    EXPECT_EQ(bar->type(), type);
  }
}

TEST(PinMsgViewTest, ChildrenFollowTheBarWhenTheHostResizesIt) {
  pintest::PinList list;
  PinMsgView* bar = list.add(PinMsgView::kTypeExpanded, pintest::kShort);
  list.show();
  const QRect icon = frameOf(bar->icon());
  const QRect count = frameOf(bar->countLabel());

  // Wider and taller: fixed left margins, fixed right margin, stretched texts and lines, and
  // everyone keeps its distance from the bottom edge.
  bar->resize(kBarWidth + 100, 100);
  const int dh = 100 - 70;
  EXPECT_EQ(frameOf(bar->icon()), icon.translated(0, dh));
  EXPECT_EQ(frameOf(bar->countLabel()), count.translated(0, dh));
  EXPECT_EQ(frameOf(bar->rightButton()), QRect(kBarWidth + 100 - 28, 19 + dh, 18, 18));
  EXPECT_EQ(bar->bottomUpFrame(bar->subTitleLabel()), QRectF(64, 8, kBarWidth + 100 - 100, 15));
  EXPECT_EQ(bar->bottomUpFrame(bar->subTitleBGView()), QRectF(64, 8, kBarWidth + 100 - 100, 15));
  EXPECT_EQ(bar->bottomUpFrame(bar->titleLabel()), QRectF(64, 27, kBarWidth, 24));
  EXPECT_EQ(frameOf(bar->separatorLine()), QRect(0, 99, kBarWidth + 100, 1));
  EXPECT_EQ(bar->leftButton()->width(), bar->rightButton()->x());

  // A hidden bar resized by its host (Qt delivers that resize only when it is shown) lays out
  // its next form from the new size.
  auto hidden = makeBar(pintest::kShort);
  hidden->resize(300, 52);
  hidden->setType(PinMsgView::kTypeExpanded);
  EXPECT_EQ(frameOf(hidden->rightButton()), QRect(300 - 28, 19, 18, 18));
  EXPECT_EQ(frameOf(hidden->titleLabel()), QRect(64, 19, 200, 24));
  EXPECT_EQ(frameOf(hidden->separatorLine()), QRect(0, 69, 300, 1));
}
