// The notice row item: measurement, box size, the box built once, and how it paints.
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "ItemPaintSupport.h"
#include "core/settings/InAppSettingManager.h"
#include "ui/cells/IMMessageBoardAnnounceItem.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr double kInsets = 2 * IMMessageBoardAnnounceItem::kLabelAlignmentInset;

TEST(AnnounceItemTest, SizesOfMissingAndEmptyTitles) {
  IMMessageBoardAnnounceItem none;
  EXPECT_EQ(none.getMsgRect(), QRectF());
  EXPECT_EQ(none.mediaViewDisplaySize(), QSizeF(24, 8));
  ASSERT_TRUE(none.mediaView());

  IMMessageBoardAnnounceItem empty;
  empty.title = QStringLiteral("");
  EXPECT_EQ(empty.mediaViewDisplaySize(), QSizeF(28 + kInsets, 22));
}

TEST(AnnounceItemTest, OneLineTwoLinesAndWrapping) {
  IMMessageBoardAnnounceItem one;
  one.title = QStringLiteral("This message has been deleted");
  const QFont font = DefaultStyle::detailFont11(QFont::Bold, true);
  EXPECT_TRUE(one.topLabel().font.bold());
  EXPECT_EQ(one.topLabel().font.pixelSize(), InAppSettingManager::getAppFontSize() - 7);
  const double lineHeight = QFontMetricsF(font).height();
  const QSizeF oneSize = one.mediaViewDisplaySize();
  EXPECT_EQ(oneSize.width(), std::ceil(std::ceil(QFontMetricsF(font).horizontalAdvance(one.title)) + kInsets + 4 + 24));
  EXPECT_EQ(oneSize.height(), std::ceil(std::max(std::ceil(lineHeight) + 2, 14.0) + 8));

  IMMessageBoardAnnounceItem two;
  two.title = one.title + QStringLiteral("\n12:30");
  const QSizeF twoSize = two.mediaViewDisplaySize();
  EXPECT_EQ(twoSize.width(), oneSize.width()) << "the time line is shorter than the text";
  EXPECT_NEAR(twoSize.height() - oneSize.height(), lineHeight, 1.0) << "two lines high";

  IMMessageBoardAnnounceItem wide;
  wide.title = QString(QStringLiteral("Longwordwithoutanyspaces")).repeated(12);
  const QSizeF wideSize = wide.mediaViewDisplaySize();
  EXPECT_LE(wideSize.width(), std::ceil(476 + kInsets + 4 + 24));
  EXPECT_GT(wideSize.width(), 400) << "it fills the bound before it wraps";
  EXPECT_GT(wideSize.height(), twoSize.height()) << "it grows in height, not in width";
}

TEST(AnnounceItemTest, BoxIsBuiltOnceAndKept) {
  IMMessageBoardAnnounceItem item;
  item.title = QStringLiteral("Card overdue");
  MessageItemView* view = item.mediaView();
  ASSERT_TRUE(view);
  EXPECT_EQ(item.topLabel().frame, QRectF(12, 4, item.getMsgRect().width(), item.getMsgRect().height()));
  EXPECT_EQ(item.topLabel().color, StyleUtil::colorWithHex(QStringLiteral("8A000000"))) << "no font colour given";
  item.clearCachedMediaViews();
  item.title = QStringLiteral("Something much longer than before");
  EXPECT_EQ(item.mediaView(), view) << "a clear and a new title do not rebuild the box";
  EXPECT_GT(item.mediaViewDisplaySize().width(), 0) << "the size is measured anew";

  IMMessageBoardAnnounceItem coloured;
  coloured.title = QStringLiteral("x");
  coloured.fontColor = QColor(Qt::white);
  coloured.mediaView();
  EXPECT_EQ(coloured.topLabel().color, QColor(Qt::white));
}

TEST(AnnounceItemTest, PaintsEveryKindOfText) {
  struct Row {
    QString title;
    bool bordered;
    QColor text;
    QColor background;
  };
  const QColor white = StyleUtil::colorWithHex(QStringLiteral("ffffff"));
  const QColor dim = StyleUtil::colorWithHex(QStringLiteral("03071a"), 0.2);
  const QList<Row> rows = {
      {QStringLiteral("OK"), false, white, dim},
      {QStringLiteral("Alice deleted item from Summer album\n09:41"), false, white, dim},
      {QStringLiteral("😀🎉👍"), false, white, dim},
      {QStringLiteral("تم حذف هذه الرسالة\n10:05"), false, white, dim},
      {QStringLiteral("מישהו שינה את שם האלבום ל-Trip 2024"), false, white, dim},
      {QStringLiteral("Bob 修改了相册名称 to 「夏天」 ✨"), false, white,
       StyleUtil::colorWithHex(QStringLiteral("D91616"), 0.5)},
      {QString(QStringLiteral("Averyveryverylongnoticewithoutspaces")).repeated(8), true, QColor(), QColor()},
  };
  std::vector<std::unique_ptr<IMMessageBoardAnnounceItem>> items;
  double height = 10;
  for (const Row& r : rows) {
    auto item = std::make_unique<IMMessageBoardAnnounceItem>();
    item->title = r.title;
    item->bordered = r.bordered;
    item->fontColor = r.text;
    item->backgroundColor = r.background;
    height += item->mediaViewDisplaySize().height() + 10;
    items.push_back(std::move(item));
  }
  const QString path =
      itempaint::snapshot(QSize(560, int(height)), QStringLiteral("announce-item-texts"), [&](QPainter& p) {
        // A chat background, so white text on a translucent box can be seen.
        p.fillRect(QRect(0, 0, 560, int(height)), QColor(0x9d, 0xb4, 0xc8));
        double y = 10;
        for (const auto& item : items) {
          const QSizeF size = item->mediaViewDisplaySize();
          item->mediaView()->paint(p, QRectF(QPointF((560 - size.width()) / 2, y), size));
          y += size.height() + 10;
        }
      });
  EXPECT_FALSE(path.isEmpty());
}

}  // namespace
