// The chat views' suggestion strip against alice's servicer and a keyword package: the typed
// word's stickers reach the owner, the owner's list is shown with the keys' choice kept on cells
// scrolled in, a click hands the sticker back, and renderings over an input.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "PickerFixture.h"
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
  strip.setItemSelected(0, true);
  EXPECT_TRUE(cell(strip, 0)->isSelectedSuggestion());
  strip.setItemSelected(0, false);
  strip.setItemSelected(9, true);
  EXPECT_GT(strip.collectionView()->verticalScrollBar()->value(), 0);
  ASSERT_TRUE(cell(strip, 9));
  EXPECT_TRUE(cell(strip, 9)->isSelectedSuggestion());
  EXPECT_EQ(cell(strip, 9)->imageSide(), StickerRecommendItem::kActiveSide);
  strip.collectionView()->verticalScrollBar()->setValue(0);
  strip.collectionView()->verticalScrollBar()->setValue(strip.collectionView()->verticalScrollBar()->maximum());
  ASSERT_TRUE(cell(strip, 9));
  EXPECT_TRUE(cell(strip, 9)->isSelectedSuggestion()) << "the choice survives the cell's reuse";
  strip.clearSelection();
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
    column->addWidget(strip);
    auto* input = new QPlainTextEdit(&chat);
    input->setPlainText(english ? QStringLiteral("hello") : QString::fromUtf8("こんにちは hello"));
    input->setFixedHeight(50);
    column->addWidget(input);
    strip->onSuggestResult = [strip](const StickerSuggestModel::Result& stickers) {
      const QList<StickerPtr> list = stickers.value_or(QList<StickerPtr>());
      strip->setFixedHeight(list.size() > strip->itemNumPerRow() ? 2 * StickerRecommendItem::kItemSide
                                                                 : StickerRecommendItem::kItemSide);
      strip->setStickers(list);
    };
    chat.show();
    strip->updateText(QStringLiteral("hello"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return strip->stickers().size() == 7 && picturesShown(*strip); }));
    const QPoint over = strip->collectionView()->itemRect(1).center();
    QMouseEvent move(QEvent::MouseMove, over, strip->collectionView()->viewport()->mapToGlobal(over), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(strip->collectionView()->viewport(), &move);
    strip->setItemSelected(4, true);
    testsupport::saveSnapshot(&chat, QStringLiteral("StickerSuggestStrip-") + QString::fromLatin1(language));
  }
  BundleEx::setLanguage(QStringLiteral("en"));
}

}  // namespace
}  // namespace pickertest
