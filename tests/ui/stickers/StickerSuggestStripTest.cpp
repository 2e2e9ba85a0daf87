// The chat views' suggestion strip against alice's servicer and a keyword package: the typed
// word's stickers reach the owner, the owner's list is shown with the keys' choice kept on cells
// scrolled in, a click hands the sticker back, the height and place the strip keeps, and
// renderings over an input.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "PickerFixture.h"
#include "ui/foundation/Palette.h"
#include "ui/stickers/StickerSuggestStrip.h"

namespace pickertest {
namespace {

class SuggestStripTest : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    if (HasFatalFailure()) return;
    StickerSuggestModel::setServicerLookup([this] { return servicer; });
  }
  void TearDown() override {
    testsupport::drain();
    StickerSuggestModel::setServicerLookup({});
    PickerTest::TearDown();
  }
  // "hello" names the first `count` stills of the still set, in both packages' words.
  void startWithKeywords(int count) {
    for (const char* language : {"en"}) {
      auto package = std::make_shared<StickerKeywordPackage>();
      package->language = QString::fromLatin1(language);
      for (int i = 0; i < count; ++i) {
        auto keyword = std::make_shared<StickerKeyword>();
        keyword->productId = kStillSet;
        keyword->stickerId = stillIds().at(i);
        keyword->keyword = QStringLiteral("hello");
        package->stickerKeywords.append(keyword);
      }
      ASSERT_TRUE(DNMRStickerServicer::writeStickerKeywordPackage(package));
    }
    startServicer({}, false);
    servicer->drainQueue();
    ASSERT_FALSE(servicer->keywordPackages().isEmpty());
  }
  static StickerRecommendItem* cell(StickerSuggestStrip& strip, int index) {
    return qobject_cast<StickerRecommendItem*>(strip.collectionView()->itemAt(index));
  }
  static bool picturesShown(StickerSuggestStrip& strip) {
    for (StickerCollectionItem* item : strip.collectionView()->visibleItems())
      if (qobject_cast<StickerRecommendItem*>(item)->image.isNull()) return false;
    return !strip.collectionView()->visibleItems().isEmpty();
  }
};

TEST_F(SuggestStripTest, TheTypedWordsStickersReachTheOwnerAndTheChoiceStaysOnCellsScrolledIn) {
  startWithKeywords(12);
  StickerSuggestStrip strip;
  strip.resize(4 * StickerRecommendItem::kItemSide + 20, 2 * StickerRecommendItem::kItemSide);
  strip.show();
  EXPECT_EQ(strip.itemNumPerRow(), 4);
  std::vector<StickerSuggestModel::Result> answers;
  strip.onSuggestResult = [&](const StickerSuggestModel::Result& stickers) {
    answers.push_back(stickers);
    // As the views do: the owner shows what came.
    strip.setStickers(stickers.value_or(QList<StickerPtr>()));
  };
  strip.updateText(QStringLiteral("Hello"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return answers.size() == 1; }));
  ASSERT_TRUE(answers[0]);
  EXPECT_EQ(answers[0]->size(), 12);
  EXPECT_EQ(strip.collectionView()->numberOfItems(), 12);
  ASSERT_TRUE(testsupport::spinUntil([&] { return picturesShown(strip); }));

  // The keys move to the last row: it scrolls into view and its cell is chosen.
  strip.setHighlightedIndex(0);
  EXPECT_TRUE(cell(strip, 0)->isSelectedSuggestion());
  strip.setHighlightedIndex(9);
  EXPECT_GT(strip.collectionView()->verticalScrollBar()->value(), 0);
  ASSERT_TRUE(cell(strip, 9));
  EXPECT_TRUE(cell(strip, 9)->isSelectedSuggestion());
  EXPECT_EQ(cell(strip, 9)->imageSide(), StickerRecommendItem::kActiveSide);
  strip.collectionView()->verticalScrollBar()->setValue(0);
  strip.collectionView()->verticalScrollBar()->setValue(strip.collectionView()->verticalScrollBar()->maximum());
  ASSERT_TRUE(cell(strip, 9));
  EXPECT_TRUE(cell(strip, 9)->isSelectedSuggestion()) << "the choice survives the cell's reuse";
  strip.setHighlightedIndex(-1);
  EXPECT_FALSE(cell(strip, 9)->isSelectedSuggestion());
  EXPECT_EQ(strip.highlightedIndex(), -1);

  // A click hands the sticker to the owner.
  StickerPtr picked;
  strip.onSelectSticker = [&](const StickerPtr& sticker) { picked = sticker; };
  QTest::mouseClick(strip.collectionView()->viewport(), Qt::LeftButton, {},
                    strip.collectionView()->itemRect(9).center());
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->stickerID(), stillIds().at(9));

  // An emptied input answers none.
  strip.updateText(QString());
  ASSERT_TRUE(testsupport::spinUntil([&] { return answers.size() == 2; }));
  EXPECT_FALSE(answers[1]);
}

// The strip keeps its height by the stickers it shows at its width, and stands just above the
// widget it follows, as wide, through that widget's moves.
TEST_F(SuggestStripTest, TheHeightFollowsTheRowsAndThePlaceFollowsTheToolbar) {
  startWithKeywords(12);
  const int side = StickerRecommendItem::kItemSide;
  const struct {
    int width;
    int count;
    int height;
  } cases[] = {{400, 0, 0}, {400, 1, side}, {400, 4, side}, {400, 5, 2 * side}, {400, 12, 2 * side}, {80, 1, 2 * side}};
  QWidget chat;
  chat.resize(400, 400);
  auto* toolbar = new QWidget(&chat);
  auto* strip = new StickerSuggestStrip(&chat);
  std::vector<int> reported;
  strip->onHeightChanged = [&](int height) { reported.push_back(height); };
  strip->placeAbove(toolbar);
  chat.show();
  QList<StickerPtr> all;
  for (const QString& id : stillIds().mid(0, 12)) all.append(Sticker::initWithName(id, kStillSet, id));
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 wide, %2").arg(c.width).arg(c.count).toStdString());
    toolbar->setGeometry(0, 300, c.width, 40);
    strip->setStickers(all.mid(0, c.count));
    EXPECT_EQ(strip->stripHeight(), c.height);
    EXPECT_EQ(strip->geometry(), QRect(0, 300 - c.height, c.width, c.height));
    EXPECT_EQ(strip->isVisible(), c.height > 0);
  }
  EXPECT_EQ(reported, (std::vector<int>{side, 2 * side}));
  // The toolbar moving up as the input grows, and narrowing with the window: the strip follows,
  // and five stickers no longer fitting one row take two.
  toolbar->setGeometry(0, 300, 500, 40);
  strip->setStickers(all.mid(0, 5));
  EXPECT_EQ(strip->stripHeight(), side);
  toolbar->setGeometry(10, 250, 400, 40);
  EXPECT_EQ(strip->geometry(), QRect(10, 250 - 2 * side, 400, 2 * side));
  toolbar->hide();
  EXPECT_FALSE(strip->isVisible());
  toolbar->show();
  EXPECT_TRUE(strip->isVisible());

  // The keys' choice moves: the one before rests.
  strip->setHighlightedIndex(1);
  strip->setHighlightedIndex(3);
  EXPECT_EQ(strip->highlightedIndex(), 3);
  EXPECT_FALSE(cell(*strip, 1)->isSelectedSuggestion());
  EXPECT_TRUE(cell(*strip, 3)->isSelectedSuggestion());
  strip->setHighlightedIndex(-1);
  EXPECT_FALSE(cell(*strip, 3)->isSelectedSuggestion());
}

// What lies under the strip: the rows of the chat (a red row here) never show through
// its ground or its half-transparent stickers; the wallpaper behind the rows does, dimmed.
TEST_F(SuggestStripTest, TheRowsUnderTheStripDoNotShowThroughIt) {
  startWithKeywords(3);
  struct Solid : QWidget {
    QColor colour;
    Solid(QWidget* parent, QColor c) : QWidget(parent), colour(c) {}
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour); }
  };
  QWidget chat;
  chat.resize(400, 400);
  auto* wallpaper = new Solid(&chat, QColor(0, 0, 255));
  wallpaper->setGeometry(chat.rect());
  auto* row = new Solid(&chat, QColor(255, 0, 0));
  row->setGeometry(0, 200, 400, 100);
  auto* toolbar = new QWidget(&chat);
  toolbar->setGeometry(0, 300, 400, 40);
  auto* strip = new StickerSuggestStrip(&chat);
  strip->placeAbove(toolbar);
  chat.show();
  QList<StickerPtr> three;
  for (const QString& id : stillIds().mid(0, 3)) three.append(Sticker::initWithName(id, kStillSet, id));
  strip->setStickers(three);
  ASSERT_TRUE(testsupport::spinUntil([&] { return picturesShown(*strip); }));
  ASSERT_EQ(strip->geometry(), QRect(0, 300 - StickerRecommendItem::kItemSide, 400, StickerRecommendItem::kItemSide));
  // A point of the strip right of its stickers, and one at a resting sticker's corner.
  const QList<QPoint> points = {strip->geometry().center() + QPoint(150, 0),
                                strip->geometry().topLeft() + QPoint(4, 4)};
  for (const bool withWallpaper : {true, false}) {
    SCOPED_TRACE(withWallpaper ? "wallpaper" : "plain");
    strip->setBackdrop([&]() -> QWidget* { return withWallpaper ? wallpaper : nullptr; });
    const QImage shot = chat.grab().toImage();
    for (const QPoint& at : points) {
      const QColor seen = shot.pixelColor(at);
      // The row showing through would tint the strip red.
      EXPECT_LT(seen.red() - seen.green(), 30) << at.x() << "," << at.y() << " " << seen.name().toStdString();
      if (withWallpaper && at == points.first()) {
        EXPECT_GT(seen.blue(), seen.red() + 30) << "the wallpaper does not show, dimmed";
      }
    }
  }

  // A wallpaper ending above the strip's foot (the table ends there): below it the plain
  // background, dimmed, not whatever the picture of the wallpaper holds there.
  wallpaper->setGeometry(0, 0, 400, 280);
  strip->setBackdrop([&]() -> QWidget* { return wallpaper; });
  const QColor foot = chat.grab().toImage().pixelColor(strip->geometry().center().x() + 150, 292);
  const QColor plain = palette::chatBackground();
  const auto dimmed = [](int channel) { return channel * (255 - 0x8A) / 255; };
  EXPECT_LE(std::abs(foot.red() - dimmed(plain.red())), 6) << foot.name().toStdString();
  EXPECT_LE(std::abs(foot.blue() - dimmed(plain.blue())), 6) << foot.name().toStdString();
}

// The strip as a chat view lays it over its input: one row and two rows, with one cell under the
// pointer and one chosen by the keys.
TEST_F(SuggestStripTest, Renderings) {
  startWithKeywords(7);
  for (const char* language : {"en", "ja"}) {
    BundleEx::setLanguage(QString::fromLatin1(language));
    const bool english = QByteArray(language) == "en";
    QWidget chat;
    chat.resize(420, 300);
    chat.setStyleSheet(QStringLiteral("background: #f2f3f5;"));
    auto* column = new QVBoxLayout(&chat);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();
    auto* strip = new StickerSuggestStrip(&chat);
    auto* toolbar = new QWidget(&chat);
    toolbar->setFixedHeight(40);
    column->addWidget(toolbar);
    auto* input = new QPlainTextEdit(&chat);
    input->setPlainText(english ? QStringLiteral("hello") : QString::fromUtf8("こんにちは hello"));
    input->setFixedHeight(50);
    column->addWidget(input);
    strip->placeAbove(toolbar);
    strip->onSuggestResult = [strip](const StickerSuggestModel::Result& stickers) {
      strip->setStickers(stickers.value_or(QList<StickerPtr>()));
    };
    chat.show();
    strip->updateText(QStringLiteral("hello"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return strip->stickers().size() == 7 && picturesShown(*strip); }));
    const QPoint over = strip->collectionView()->itemRect(1).center();
    QMouseEvent move(QEvent::MouseMove, over, strip->collectionView()->viewport()->mapToGlobal(over), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(strip->collectionView()->viewport(), &move);
    strip->setHighlightedIndex(4);
    testsupport::saveSnapshot(&chat, QStringLiteral("StickerSuggestStrip-") + QString::fromLatin1(language));
  }
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
}  // namespace pickertest
