// The label chip, the colour swatch, the card's profile line and the hover button's colours.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "KanbanTestCards.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardTagCollectionViewItem.h"
#include "ui/kanban/CardProfileView.h"
#include "ui/kanban/ColorCollectionViewItem.h"

using namespace kanbantest;

namespace {

// Hands the enter event straight to the widget, with one point given in widget, window and global
// coordinates. sendEvent is synchronous, so the handlers have run when this returns and the real
// pointer plays no part.
void sendEnter(QWidget* widget) {
  const QPointF at(5, 5);
  QEnterEvent event(at, widget->mapTo(widget->window(), at), widget->mapToGlobal(at));
  QCoreApplication::sendEvent(widget, &event);
}

void sendLeave(QWidget* widget) {
  QEvent event(QEvent::Leave);
  QCoreApplication::sendEvent(widget, &event);
}

TEST(KanbanItemsTest, ChipWidths) {
  const QFont font = BoardTagCollectionViewItem::titleFont();
  EXPECT_EQ(font.pixelSize(), 13);
  // Measured from the ink bounds rounded up, not from the text's advance. The tolerance of 1 in
  // the next check absorbs a rounding difference in the chip's own measurement.
  const double title = std::ceil(QFontMetricsF(font).boundingRect(QStringLiteral("Urgent")).width());
  const BoardTag urgent = *tag(QStringLiteral("Urgent"), 19);
  EXPECT_NEAR(BoardTagCollectionViewItem::getCellWidth(urgent, true), title + 17, 1);
  // The title's width cancels out of the difference, so this holds in whatever font the platform
  // supplies.
  EXPECT_DOUBLE_EQ(
      BoardTagCollectionViewItem::getCellWidth(urgent, false) - BoardTagCollectionViewItem::getCellWidth(urgent, true),
      18);
  EXPECT_EQ(BoardTagCollectionViewItem::getCellWidth(*tag(QString(), 3), true), 0);
  // An empty title collapses the chip to 0 even with the avatar and close button asked for: no
  // padding is left behind, so a layout has to expect zero widths.
  EXPECT_EQ(BoardTagCollectionViewItem::getCellWidth(QString(), true, true, {120, 28}, font), 0);
  const double plain = BoardTagCollectionViewItem::getCellWidth(QStringLiteral("Ann"), false, false, {120, 28}, font);
  EXPECT_DOUBLE_EQ(BoardTagCollectionViewItem::getCellWidth(QStringLiteral("Ann"), true, true, {120, 28}, font),
                   plain + 48);
  // A long title is measured within 120 points: the chip does not grow past it.
  const BoardTag longTag = *tag(QString(60, QLatin1Char('w')), 2);
  // Sixty wide letters at 13 pixels far exceed the limit, so the bound is 120 for the title plus
  // the same 17 as for "Urgent", 137 in all.
  EXPECT_LE(BoardTagCollectionViewItem::getCellWidth(longTag, true), 120 + 17);
}

TEST(KanbanItemsTest, ChipStylesAndCloseButton) {
  BoardTagCollectionViewItem chip;
  chip.setData(*tag(QStringLiteral("Urgent"), 19));
  EXPECT_EQ(chip.fullBgColor(), BoardTagCollectionViewItem::paletteColor(19));
  // 20 is outside the palette and gives an invalid colour rather than wrapping round or falling
  // back to another entry.
  EXPECT_FALSE(BoardTagCollectionViewItem::paletteColor(20).isValid());
  // Selecting moves the palette colour from the full background to the small one. Deselecting does
  // not bring the full background back by itself.
  chip.setIsSelectedStyle(true);
  EXPECT_EQ(chip.smallBgColor(), BoardTagCollectionViewItem::paletteColor(19));
  EXPECT_FALSE(chip.fullBgColor().isValid());
  chip.setIsSelectedStyle(false);
  EXPECT_FALSE(chip.fullBgColor().isValid());  // clear until filled again

  QStringList cancelled;
  chip.onCancelSelection = [&](const QString& text) { cancelled << text; };
  const QRectF rect(0, 0, 100, 26);
  // The point lies inside the chip, near its right end. The list checked further down holds one
  // entry after two clicks, so this one must not call the callback either.
  EXPECT_FALSE(chip.clickAt(rect, QPointF(90, 13)));  // hidden close button
  chip.setShowCloseBtn(true);
  EXPECT_EQ(chip.endAreaWidth(), 32);
  // The button's place is worked out from the rectangle passed in, so a click has to be tested
  // against the same rectangle as the one used for the button. Showing the button widens the end
  // area from 8 to 32.
  EXPECT_TRUE(chip.clickAt(rect, chip.closeButtonRect(rect).center()));
  EXPECT_EQ(cancelled, QStringList{QStringLiteral("Urgent")});
  chip.prepareForReuse();
  EXPECT_FALSE(chip.showCloseBtn());
  EXPECT_EQ(chip.endAreaWidth(), 8);

  // Member chip: a late avatar for the member shown before is dropped.
  chip.setContact(person(QStringLiteral("ann"), QStringLiteral("Ann")));
  EXPECT_EQ(chip.fullBgColor(), StyleUtil::colorWithHex(QStringLiteral("F0F1F7")));
  EXPECT_EQ(chip.avatarWidth(), 20);
  EXPECT_EQ(chip.labelLeading(), 4);
  chip.setContact(person(QStringLiteral("bob"), QStringLiteral("Bob")));
  QImage late(20, 20, QImage::Format_RGB32);
  late.fill(Qt::green);
  // Avatars are matched by account name. The chip has moved from "ann" to "bob" by now, so the
  // picture for "ann" is refused and the image stays as it was, while the same picture under "bob"
  // is taken.
  EXPECT_FALSE(chip.avatarArrived(QStringLiteral("ann"), late));
  EXPECT_NE(chip.avatarImage().pixelColor(0, 0), QColor(Qt::green));
  EXPECT_TRUE(chip.avatarArrived(QStringLiteral("bob"), late));
  EXPECT_EQ(chip.text(), QStringLiteral("Bob"));
}

// Paints chips side by side, as a filter strip would.
class ChipsView : public QWidget {
 public:
  // Chips are plain values painted by this widget, not child widgets, so they are laid out afresh
  // on each paint.
  std::vector<BoardTagCollectionViewItem> chips;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    double x = 8;
    for (const auto& chip : chips) {
      // The width comes from the chip's own avatar and close button flags, so what is measured
      // matches what is painted. With a first chip of width w, the second starts at 8 + w + 8.
      const double w =
          BoardTagCollectionViewItem::getCellWidth(chip.text(), chip.showAvatarImgView(), chip.showCloseBtn(),
                                                   {120, 26}, BoardTagCollectionViewItem::titleFont());
      chip.paint(&painter, QRectF(x, 8, w, 26));
      x += w + 8;
    }
  }
};

TEST(KanbanItemsTest, ChipRendering) {
  ChipsView view;
  BoardTagCollectionViewItem label;
  label.setData(*tag(QStringLiteral("Urgent"), 19));
  view.chips.push_back(label);
  BoardTagCollectionViewItem closable = label;
  closable.setData(*tag(QStringLiteral("Release"), 4));
  closable.setShowCloseBtn(true);
  view.chips.push_back(closable);
  BoardTagCollectionViewItem selected;
  selected.setData(*tag(QStringLiteral("Design"), 9));
  selected.setIsSelectedStyle(true);
  view.chips.push_back(selected);
  BoardTagCollectionViewItem member;
  member.setContact(person(QStringLiteral("ann"), QStringLiteral("Ann Lee")));
  member.setShowCloseBtn(true);
  view.chips.push_back(member);
  // The height is the 26 of a chip with 8 above and 8 below.
  view.resize(440, 42);
  testsupport::saveSnapshot(&view, QStringLiteral("KanbanChips"));
  QImage image(view.size(), QImage::Format_ARGB32);
  view.render(&image);
  // The first chip starts at (8, 8), so this point is 6 pixels inside its left edge and at half
  // its height (8 + 13), on the fill beside the title. Moving the chips or reordering them means
  // moving the sample.
  EXPECT_EQ(image.pixelColor(14, 21), BoardTagCollectionViewItem::paletteColor(19));
}

TEST(KanbanItemsTest, SwatchStates) {
  ColorCollectionViewItem swatch;
  swatch.resize(28, 28);
  const QColor blue(40, 90, 220);
  swatch.setColor(blue);
  EXPECT_EQ(swatch.largeCircleFill(), blue);
  QImage plain(swatch.size(), QImage::Format_ARGB32);
  // A new QImage has undefined pixels; clearing it keeps leftovers from being read as something
  // the swatch painted.
  plain.fill(Qt::transparent);
  swatch.render(&plain);
  EXPECT_EQ(plain.pixelColor(7, 14), blue);  // between the dot and the ring: the colour
  swatch.setIsCurrentCover(true);
  EXPECT_EQ(swatch.largeCircleFill(), QColor(Qt::white));
  EXPECT_EQ(swatch.largeCircleBorder(), blue);
  QImage current(swatch.size(), QImage::Format_ARGB32);
  current.fill(Qt::transparent);
  swatch.render(&current);
  // The same point as in the plain picture, 7 pixels left of the centre: marking the cover turns
  // it from the colour to white.
  EXPECT_EQ(current.pixelColor(7, 14), QColor(Qt::white));
  EXPECT_EQ(current.pixelColor(14, 14), blue);  // the dot
  testsupport::saveSnapshot(&swatch, QStringLiteral("ColorSwatch-current"));
  // Reuse resets both the mark and the colour, so a recycled swatch does not carry over its former
  // look.
  swatch.prepareForReuse();
  EXPECT_FALSE(swatch.isCurrentCover());
  EXPECT_EQ(swatch.color(), QColor(Qt::white));
}

TEST(KanbanItemsTest, ProfileTimeLine) {
  // The expected texts below are English, so the test does not depend on the language left by an
  // earlier one.
  BundleEx::setLanguage(QStringLiteral("en"));
  // Whole seconds scaled to milliseconds, so dividing by 1000 below gives back the exact second.
  const qint64 created = (QDateTime::currentSecsSinceEpoch() - 3 * 86400) * 1000;
  const qint64 modified = (QDateTime::currentSecsSinceEpoch() - 600) * 1000;
  const QString createdText = StyleUtil::getCardTimeStringByDate(double(created / 1000));
  const QString modifiedText = StyleUtil::getCardTimeStringByDate(double(modified / 1000));
  // The ages read as ages: "Updated 10 minutes ago", never "10 minutes ago updated".
  EXPECT_EQ(CardProfileView::timeLine(created, created), QStringLiteral("Created ") + createdText);
  // A modification time of 0, like one equal to the creation time, counts as never modified.
  EXPECT_EQ(CardProfileView::timeLine(created, 0), QStringLiteral("Created ") + createdText);
  EXPECT_EQ(CardProfileView::timeLine(created, modified),
            QStringLiteral("Updated ") + modifiedText + QStringLiteral("; created ") + createdText);
  // Without a creation time the result is a null string, even though a modification time is known.
  EXPECT_TRUE(CardProfileView::timeLine(std::nullopt, modified).isNull());
  EXPECT_EQ(CardProfileView::timeLine(0, 0), QStringLiteral(""));

  CardProfileView view;
  // The namespace is needed: inside its own initializer the new variable already hides the
  // function of the same name.
  auto card = kanbantest::card(QStringLiteral("Card"));
  card->creatorName = QStringLiteral("someone-not-known");
  card->createTime = created;
  card->modifyTime = modified;
  view.setCardData(card);
  EXPECT_EQ(view.createTimeLabel->text(), CardProfileView::timeLine(created, modified));
  EXPECT_EQ(view.avatarReuseKey(), QStringLiteral("someone-not-known"));
  // The view is never shown, so isVisible() would be false for any child; isHidden() tells the
  // button's own state.
  EXPECT_TRUE(view.moreButton->isHidden());
  // Not a contact: once the look-up is back, the name stays empty.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(view.createrNameLabel->text().isEmpty());
}

TEST(KanbanItemsTest, HoverButtonColours) {
  BoardCursorButton button;
  button.resize(40, 24);
  button.initialize();
  button.show();
  const QColor hover(10, 20, 30), unHover(40, 50, 60), disabled(70, 80, 90);
  const QList<QColor> hoverGradient{Qt::red, Qt::yellow}, unHoverGradient{Qt::blue, Qt::cyan};
  button.setHoverColor(hover);
  button.setUnHoverColor(unHover);
  sendEnter(&button);
  EXPECT_EQ(button.layer().backgroundColor, hover);
  sendLeave(&button);
  EXPECT_EQ(button.layer().backgroundColor, unHover);
  // With single colours, selection makes the leave crossing keep the hover colour; the gradients
  // below ignore selection.
  button.setSelected(true);
  sendEnter(&button);
  sendLeave(&button);
  EXPECT_EQ(button.layer().backgroundColor, hover);  // selected keeps the inside look
  button.setSelected(false);

  // Gradients win on crossings; disabled, the gradient goes and the disabled colour shows.
  button.setHoverColors(hoverGradient);
  button.setUnHoverColors(unHoverGradient);
  sendEnter(&button);
  EXPECT_EQ(button.colorArray(), hoverGradient);
  button.setSelected(true);
  sendLeave(&button);
  EXPECT_EQ(button.colorArray(), unHoverGradient);  // whatever the selection
  button.setSelected(false);
  button.setEnabled(false);
  // Enter and Leave still reach a disabled widget in Qt, unlike mouse presses, so crossings must
  // pick the disabled look themselves.
  sendEnter(&button);
  EXPECT_FALSE(button.colorArray().has_value());
  EXPECT_EQ(button.layer().backgroundColor, unHover);  // no disabled colour: the outside one
  button.setDisableColor(disabled);
  sendLeave(&button);
  EXPECT_EQ(button.layer().backgroundColor, disabled);
  // Enabling shows the outside look (the single colour before the gradient).
  button.setEnabled(true);
  // No crossing is sent after enabling: the change of state alone has to refresh the background.
  EXPECT_EQ(button.layer().backgroundColor, unHover);

  // After a resize the crossings are still reported.
  int entered = 0;
  // Connected only now, so the earlier crossings are not counted and exactly one is expected.
  QObject::connect(&button, &CursorButton::cursorButtonMouseEntered, [&] { ++entered; });
  button.resize(80, 30);
  sendEnter(&button);
  EXPECT_EQ(entered, 1);
}

}  // namespace
