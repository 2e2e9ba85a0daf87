// The bubble item base: maximum width, bubble and highlight colours, and the outgoing style that
// follows the account's bubble colour preference.
#include <gtest/gtest.h>

#include <QObject>

#include "RecordTestSupport.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/cells/BubbleColors.h"
#include "ui/cells/IMMessageBoardAnnounceItem.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/foundation/StyleUtil.h"

namespace {

class ItemTest : public recordtest::SignedInTest {};

// Answers whatever width the test sets and remembers which item asked, so a test can change the
// width between two calls.
struct FixedWidth : IMMessageItemDelegate {
  double width = 0;
  IMMessageItem* asked = nullptr;
  double imMessageItemGetMaxWidth(IMMessageItem* item) override {
    asked = item;
    return width;
  }
};

// Reads the expected colours from the account's current preference instead of fixing them here, so
// the tests hold whichever style is set. The list is empty when the preference has no LabelColor.
QList<QColor> styleLabelColors(const QString& account) {
  QList<QColor> colors;
  const QVariantMap info = AccountPreferenceManager::instance().getOutgoingMessageBubbleColorInfoBtAccountName(account);
  for (const QString& hex : info.value(QStringLiteral("LabelColor")).toStringList())
    colors.append(StyleUtil::colorWithHex(hex));
  return colors;
}

TEST_F(ItemTest, MaxWidthComesFromTheChatViewWhileItLives) {
  IMMessageBoardAnnounceItem item;
  EXPECT_EQ(item.getMaxWidth(), 500) << "no delegate";

  FixedWidth delegate;
  delegate.width = 900 - 160;
  {
    // The owner stands for the chat view and bounds how long the delegate is used. At the end of
    // this block it is destroyed while the delegate itself lives on, and the item must go back to
    // 500 on its own.
    QObject owner;
    item.setBaseDelegate(&delegate, &owner);
    EXPECT_EQ(item.getMaxWidth(), 740);
    EXPECT_EQ(delegate.asked, &item);
    // A narrower view: 900 - 160 - 290 = 450. The item has to ask again rather than keep the
    // earlier 740.
    delegate.width = 900 - 160 - 290;
    EXPECT_EQ(item.getMaxWidth(), 450);
  }
  EXPECT_EQ(item.getMaxWidth(), 500) << "the chat view is gone";
}

TEST_F(ItemTest, BubbleAndHighlightColours) {
  IMMessageBoardAnnounceItem outgoing;
  EXPECT_TRUE(outgoing.appliesMediaViewMaskAsOutgoing) << "a new item counts as outgoing";
  EXPECT_FALSE(outgoing.hightLight());
  const QList<QColor> gradient = styleLabelColors(accountName);
  ASSERT_EQ(gradient.size(), 2);
  EXPECT_EQ(outgoing.getBubbleColorArray(), gradient);
  EXPECT_EQ(outgoing.bubbleGradientView().colorArray, gradient);
  EXPECT_EQ(outgoing.bubbleGradientView().cornerRadius, 16);
  EXPECT_EQ(outgoing.bubbleImageInsets(), QMarginsF(8, 8, 8, 8));

  EXPECT_EQ(outgoing.getHightLightBubbleColor(), QColor(0xff, 0xf6, 0x96));
  EXPECT_EQ(outgoing.getBubbleColor(), QColor(0xAB, 0xEC, 0x81));
  // One mask colour replaces both the highlight colour and the single bubble colour. It stays set
  // for the rest of the test, so the last check on this item also shows that the gradient is not
  // affected by it.
  outgoing.maskColor = QColor(0x12, 0x34, 0x56);
  EXPECT_EQ(outgoing.getHightLightBubbleColor(), QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(outgoing.getBubbleColor(), QColor(0x12, 0x34, 0x56));
  outgoing.setHightLight(true);
  EXPECT_TRUE(outgoing.hightLight());
  outgoing.setHightLight(false);
  EXPECT_EQ(outgoing.getBubbleColorArray(), gradient) << "un-highlighting keeps the normal colours";

  IMMessageBoardAnnounceItem incoming;
  incoming.appliesMediaViewMaskAsOutgoing = false;
  // An incoming bubble has one colour in its list, not a gradient, and its getBubbleColor is a
  // different one, white.
  EXPECT_EQ(incoming.getBubbleColorArray(), QList<QColor>{QColor(0xE6, 0xE9, 0xF2)});
  EXPECT_EQ(incoming.getBubbleColor(), QColor(0xff, 0xff, 0xff));
}

TEST_F(ItemTest, OutgoingStyleFollowsTheBubbleColourPreference) {
  // Read before the preference changes, so that a style is already kept when the change comes;
  // otherwise the test could not tell a dropped style from one never kept.
  const QList<QColor> first = cells::outgoingBubbleColors();
  const QColor firstRead = cells::outgoingReadColor();
  ASSERT_TRUE(AccountPreferenceManager::instance().setBubbleColor(5, accountName));
  const QList<QColor> fifth = styleLabelColors(accountName);
  ASSERT_NE(fifth, first) << "the fixture needs two different styles";
  EXPECT_EQ(cells::outgoingBubbleColors(), fifth) << "a kept style is dropped when the preference changes";
  EXPECT_NE(cells::outgoingReadColor(), QColor());
  EXPECT_EQ(cells::outgoingBubbleStyle(accountName).labelColors, fifth);

  // Another account's change leaves this account's kept style alone.
  ASSERT_TRUE(AccountPreferenceManager::instance().setBubbleColor(0, QStringLiteral("someone-else")));
  EXPECT_EQ(cells::outgoingBubbleColors(), fifth);
  ASSERT_TRUE(AccountPreferenceManager::instance().setBubbleColor(0, accountName));
  // Equality with the first style holds only because the account starts out with style 0.
  EXPECT_EQ(cells::outgoingBubbleColors(), first);
  EXPECT_EQ(cells::outgoingReadColor(), firstRead);
}

}  // namespace
