// The text bubble item driven offscreen: its sizes in the cases that matter, what it paints,
// and what its clicks hand the chat view.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QTextEdit>

#include "TestSupport.h"
#include "TextItemFixture.h"
#include "core/foundation/BundleEx.h"
#include "ui/cells/MessageLinks.h"
#include "ui/cells/PlainTextLayout.h"
#include "ui/cells/TextMeasure.h"

namespace {

using namespace textitemtest;
using Type = CellMouseEvent::Type;

class TextItemTest : public ::testing::Test {
 protected:
  void SetUp() override { BundleEx::setLanguage(QStringLiteral("en")); }
  ChatViewStandIn view;

  // The measure of the painted text view, through the public operation and a text view that
  // has the same metrics (no frame, a document margin of 5).
  QSizeF textViewSize(const QString& text, const QFont& font, double width) {
    // The frame and the document margin both enter the measured size, so they must equal those of
    // the painted text. With the default margin or a frame the expected sizes would be off by a
    // few pixels.
    QTextEdit edit;
    edit.setFrameStyle(QFrame::NoFrame);
    edit.document()->setDocumentMargin(5);
    return IMMessageTextItem::sizeOfString(text, font, width, &edit);
  }
  // The middle of the characters [from, from + count) of a one-line left-to-right text.
  QPointF pointOf(IMMessageTextItem& item, const QString& text, int from, int count) {
    // Advances are measured on the prefix and on the piece itself, with the item's own font. For
    // from 5 and count 15 the point lies after the first five characters plus half the width of
    // the next fifteen, halfway down the line.
    const QFontMetricsF m(item.textFont());
    const QPointF origin = contentOf(item)->textOrigin();
    return origin + QPointF(m.horizontalAdvance(text.left(from)) + m.horizontalAdvance(text.mid(from, count)) / 2,
                            m.height() / 2);
  }
};

// The 16 on each axis is the inset of 8 on both sides. The lock widens the bubble by 20 and leaves
// its height alone, so a 100 wide text gives 116 without the lock and 136 with it.
TEST_F(TextItemTest, OneLineBubbleIsTheTextPlusTheInsetsAndTheLockAddsTwenty) {
  RowSetup setup;
  setup.text = "Short message";
  auto item = makeItem(setup, &view);
  const QSizeF t = textViewSize(setup.text, item->textFont(), 370);
  EXPECT_EQ(item->textLabelSize(), t);
  EXPECT_EQ(item->mediaViewDisplaySize(), QSizeF(t.width() + 16, t.height() + 16));

  setup.notDecoded = true;
  auto locked = makeItem(setup, &view);
  EXPECT_EQ(locked->mediaViewDisplaySize(), QSizeF(t.width() + 20 + 16, t.height() + 16));
  // The lock is painted 8 from the left, centred, in the text colour, and the text starts
  // after it (8 + 20 + the text view's padding of 5).
  const QImage withLock = render(*locked);
  const int cy = withLock.height() / 2;
  // Counts pixels with a grey value under 100 in a band of 16 rows around the middle. The three
  // ranges below are the lock, the empty gap after it and the start of the text at 33, so a shift
  // of either one puts dark pixels in the gap or too few in a range.
  auto darkIn = [&](int x0, int x1) {
    int dark = 0;
    for (int x = x0; x < x1; ++x)
      for (int y = cy - 8; y < cy + 8; ++y) dark += qGray(withLock.pixel(x, y)) < 100;
    return dark;
  };
  EXPECT_GT(darkIn(8, 24), 20);
  EXPECT_EQ(darkIn(25, 32), 0);
  EXPECT_GT(darkIn(33, 60), 20);
}

// The quoted record is found through the payload key "qoute_global_id", spelled just so. The next
// test finds its record through "global_id", so both spellings have to keep working.
TEST_F(TextItemTest, QuoteNameWiderThanTextSetsTheWidth) {
  // Default setup, so the quoted text is "Hello there". Only the sender is changed, to have a name
  // to look up in the view.
  auto quoted = makeRecord({});
  quoted->sender = "bob";
  view.cache.insert(77, quoted);
  view.names.insert("bob", "Bartholomew Montgomery-Fitzwilliam the Third");
  RowSetup setup;
  setup.text = "ok";
  setup.payload.insert("quote", QJsonObject{{"qoute_global_id", 77}});
  auto item = makeItem(setup, &view);
  const auto quote = item->quoteInfo();
  ASSERT_TRUE(quote.has_value());
  EXPECT_EQ(quote->value("display_name").toString(), view.names.value("bob"));
  EXPECT_EQ(quote->value("content").toString(), QStringLiteral("Hello there"));
  const QSizeF name = item->quoteTitleLabelSize();
  const QSizeF sub = item->quoteSubTitleLabelSize();
  // The width check below means something only while the name is the widest part. If the text or
  // the quoted line were wider, it would set the bubble's width instead.
  ASSERT_GT(name.width(), std::max(item->textLabelSize().width(), sub.width()));
  // The quote needs 12 beside its name, on top of the 16 of insets. In height it adds its two
  // labels and 4 more.
  EXPECT_EQ(item->mediaViewDisplaySize().width(), name.width() + 12 + 16);
  EXPECT_EQ(item->mediaViewDisplaySize().height(),
            item->textLabelSize().height() + name.height() + sub.height() + 4 + 16);
}

TEST_F(TextItemTest, MissingOrUndecodedQuotedMessage) {
  RowSetup setup;
  // The payload brings its own display name, but with no record in the cache that name is not
  // shown: quoteName stays empty.
  setup.payload.insert("quote", QJsonObject{{"global_id", 55}, {"display_name", "stale"}});
  auto missing = makeItem(setup, &view);
  const auto quote = missing->quoteInfo();
  ASSERT_TRUE(quote.has_value());
  EXPECT_EQ(quote->value("content").toString(), foundation::localized("Message Unavailable"));
  EXPECT_TRUE(missing->quoteName().isEmpty());
  // No name: a 17-point block.
  EXPECT_EQ(missing->mediaViewDisplaySize().height(), missing->textLabelSize().height() + 17 + 4 + 16);

  RowSetup locked;
  locked.notDecoded = true;
  // The same quote id 55 now resolves to a record that is not decoded. A new item is made from the
  // unchanged setup, as the first one was already asked for its quote while the cache was empty.
  view.cache.insert(55, makeRecord(locked));
  auto undecoded = makeItem(setup, &view);
  EXPECT_EQ(undecoded->quoteInfo()->value("content").toString(), foundation::localized("msg_message_decode_fail"));
}

TEST_F(TextItemTest, HeaderLineAndLocationHeights) {
  RowSetup setup;
  // One coordinate is a number and the other a string, so both JSON forms must be read.
  const QJsonObject where{{"latitude", 25.033}, {"longitude", "121.5654"}};
  auto forwarded = makeItem(setup, &view);
  RichText header;
  RichTextRun carol;
  carol.text = " Carol";
  header.runs.append(carol);
  forwarded->forwardDisplayString = header;
  forwarded->locationInfo = where;
  const QSizeF t = forwarded->textLabelSize();
  // A header line adds 25 and the location 90. The second item below has the same text, so the
  // same t serves for it without the 25.
  EXPECT_EQ(forwarded->mediaViewDisplaySize().height(), t.height() + 25 + 90 + 16);

  auto located = makeItem(setup, &view);
  located->locationInfo = where;
  EXPECT_EQ(located->mediaViewDisplaySize().height(), t.height() + 90 + 16);
  // The short text is narrower than the map, so the map's 300 sets the width. The snapshot key
  // still carries 370, the full width open to the content, and takes the coordinates unpadded,
  // while the visible text has five decimals.
  EXPECT_EQ(located->mediaViewDisplaySize().width(), 300 + 16);
  EXPECT_EQ(located->locationText(), QStringLiteral("25.03300, 121.56540"));
  EXPECT_EQ(located->mapSnapshotKey(), QStringLiteral("map_25.033_121.5654_370x90"));

  // A click on the map opens the map page through the checked path.
  QList<QUrl> opened;
  // The opener is shared state outside this test, and the lambda holds a reference to the local
  // list. It is put back right after the click and before the ASSERT, which may leave the test
  // early and would otherwise keep a dangling reference installed.
  links::setLinkOpenerForTesting([&](const QUrl& u) { opened << u; });
  auto* content = contentOf(*located);
  EXPECT_TRUE(content->mouseEvent(mouse(Type::Press, QPointF(150, 30))));
  links::setLinkOpenerForTesting({});
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened.first().toString().contains("mlat=25.03300&mlon=121.56540"));
}

// The item is given both buttons and a link preview, and the height has to count the buttons
// alone. The same preview on an item without buttons then adds the card's height.
TEST_F(TextItemTest, BotButtonsShowInsteadOfThePreviewAndPassTheirAction) {
  RowSetup setup;
  auto item = makeItem(setup, &view);
  QJsonArray actions;
  for (const char* label : {"Yes", "No", "Tell me more about the plans"}) actions.append(QJsonObject{{"label", label}});
  item->actionSheetInfo = QJsonObject{{"actions", actions}};
  auto info = std::make_shared<LinkPreviewInfo>();
  info->title = "A page";
  info->webDescription = "About it";
  item->setLinkPreviewInfo(info);
  const QSizeF t = item->textLabelSize();
  const double buttons = IMActionSheetView::viewRequiredHeightWithInfo(item->actionSheetInfo, 370);
  // Three buttons take three times one button's height plus 3 in all. The height of "Yes" stands
  // for each of them, so the longest label must still fit in a button of that height at width 370.
  EXPECT_EQ(buttons, 1 + 3 * (IMActionSheetView::getButtonHeightWithTitle("Yes", 370)) + 2);
  EXPECT_EQ(item->mediaViewDisplaySize().height(), t.height() + buttons + 16);
  auto* content = contentOf(*item);
  // The bottom of the bubble is the button row: its last button is "Tell me more ...".
  const double h = item->mediaViewDisplaySize().height();
  EXPECT_EQ(content->cursorAt(QPointF(40, h - 5)), Qt::PointingHandCursor);
  EXPECT_TRUE(content->mouseEvent(mouse(Type::Press, QPointF(40, h - 5))));
  // Three points below the top of the button block falls on the first button, and 5 above the
  // bottom on the last. The calls are checked in click order, so "Tell me more" comes before
  // "Yes".
  EXPECT_TRUE(content->mouseEvent(mouse(Type::Press, QPointF(40, h - buttons + 3))));
  EXPECT_EQ(view.calls, (QStringList{"action:Tell me more about the plans", "action:Yes"}));

  // Without buttons the card shows and hands over its preview.
  auto card = makeItem(setup, &view);
  card->setLinkPreviewInfo(info);
  EXPECT_EQ(card->mediaViewDisplaySize().height(), t.height() + IMURLPreviewView::previewViewNeedHeight() + 16);
  // The two button clicks are still in the list, and the comparison below expects the preview
  // alone.
  view.calls.clear();
  const double ch = card->mediaViewDisplaySize().height();
  EXPECT_TRUE(contentOf(*card)->mouseEvent(mouse(Type::Press, QPointF(20, ch - 10))));
  EXPECT_EQ(view.calls, QStringList{"preview:A page"});
}

TEST_F(TextItemTest, EditedTextIsBoldAtTheSameSize) {
  RowSetup setup;
  setup.text = "Changed my mind";
  // A size other than the default of 14 shows that making the font bold keeps the row's own size
  // instead of falling back to a fixed one.
  setup.fontPixels = 17;
  auto plain = makeItem(setup, &view);
  setup.edited = 1;
  auto edited = makeItem(setup, &view);
  EXPECT_EQ(edited->edited(), 1);
  EXPECT_FALSE(plain->textFont().bold());
  EXPECT_TRUE(edited->textFont().bold());
  EXPECT_EQ(edited->textFont().pixelSize(), 17);
  EXPECT_EQ(plain->textFont().pixelSize(), 17);
  EXPECT_GT(edited->textLabelSize().width(), plain->textLabelSize().width());
}

TEST_F(TextItemTest, LinkIsUnderlinedPointsAndHandsItsAbsoluteAddress) {
  RowSetup setup;
  setup.text = "read www.example.com/a now";
  auto item = makeItem(setup, &view);
  auto* content = contentOf(*item);
  const QPointF onLink = pointOf(*item, setup.text, 5, 15);
  const QPointF onWord = pointOf(*item, setup.text, 0, 4);
  EXPECT_EQ(content->cursorAt(onLink), Qt::PointingHandCursor);
  EXPECT_EQ(content->cursorAt(onWord), Qt::IBeamCursor);

  // Underline: a row of text-coloured pixels under the whole address, none under "read".
  const QImage image = render(*item);
  const QFontMetricsF m(item->textFont());
  const QPointF origin = content->textOrigin();
  // Looks for one row between the baseline and the bottom of the line that is dark over at least
  // nine tenths of the range. Letters reaching below the baseline darken a row only in places and
  // do not pass. One pixel is cut from each end to keep blurred edges out: a range of 100 leaves
  // 98 pixels, of which 88 must be dark.
  auto underlined = [&](int from, int count) {
    const int x0 = int(origin.x() + m.horizontalAdvance(setup.text.left(from))) + 1;
    const int x1 = int(origin.x() + m.horizontalAdvance(setup.text.left(from + count))) - 1;
    for (int y = int(origin.y() + m.ascent()); y < int(origin.y() + m.height()) + 1; ++y) {
      int dark = 0;
      for (int x = x0; x < x1; ++x) dark += qGray(image.pixel(x, y)) < 110;
      if (dark >= (x1 - x0) * 9 / 10) return true;
    }
    return false;
  };
  EXPECT_TRUE(underlined(5, 15));
  EXPECT_FALSE(underlined(0, 4));

  EXPECT_TRUE(content->mouseEvent(mouse(Type::Press, onLink)));
  EXPECT_TRUE(content->mouseEvent(mouse(Type::Release, onLink)));
  EXPECT_EQ(view.calls, QStringList{"url:http://www.example.com/a"});
}

TEST_F(TextItemTest, DragSelectsTheWordAndRightClickPassesTheSelection) {
  RowSetup setup;
  setup.text = "alpha bravo charlie";
  auto item = makeItem(setup, &view);
  auto* content = contentOf(*item);
  const QFontMetricsF m(item->textFont());
  const QPointF origin = content->textOrigin() + QPointF(0, m.height() / 2);
  // Both ends are measured from the start of the line with whole prefixes, so they fall on the
  // character borders before and after "bravo".
  const QPointF start = origin + QPointF(m.horizontalAdvance("alpha "), 0);
  const QPointF end = origin + QPointF(m.horizontalAdvance("alpha bravo"), 0);

  ASSERT_TRUE(content->mouseEvent(mouse(Type::Press, start)));
  // The drag goes through a point in the middle, so the selection has to grow from where the press
  // was, not from the last move.
  content->mouseEvent(mouse(Type::Move, (start + end) / 2, 1, true));
  content->mouseEvent(mouse(Type::Move, end, 1, true));
  ASSERT_TRUE(content->mouseEvent(mouse(Type::Release, end)));
  EXPECT_EQ(content->selectedText(), QStringLiteral("bravo"));
  // The press lies at the start of the selection and must leave it as it is, since the text handed
  // over is the one selected by the drag.
  EXPECT_TRUE(content->mouseEvent(mouse(Type::RightPress, start)));
  // A plain click afterwards selects nothing and sends an empty text; the second press of a
  // double click sends nothing but selects the word.
  content->mouseEvent(mouse(Type::Press, origin));
  content->mouseEvent(mouse(Type::Release, origin));
  // Two pixels back from the end of "bravo" is still inside its last letter. On the border itself
  // the position could belong to the space after the word.
  content->mouseEvent(mouse(Type::Press, end - QPointF(2, 0), 2));
  content->mouseEvent(mouse(Type::Release, end - QPointF(2, 0), 2));
  EXPECT_EQ(content->selectedText(), QStringLiteral("bravo"));
  EXPECT_EQ(view.calls, (QStringList{"left:bravo", "right:bravo", "left:"}));
}

// Sizes and the media view are kept by the item, so a new maximum width takes effect after
// clearCachedMediaViews. Font and colour belong to the item and must survive the clearing.
TEST_F(TextItemTest, ResizeRebuildsAtTheNewWidthWithTheSameFontAndColour) {
  RowSetup setup;
  // Three repeats are too long for one line at 370, so the text wraps at both widths and the
  // narrower bubble has to be taller.
  setup.text = QString("A longer message that wraps when the window gets narrow enough to need it. ").repeated(3);
  auto item = makeItem(setup, &view);
  item->setTextColor(QColor("#123456"));
  const QSizeF wide = item->mediaViewDisplaySize();
  auto* before = item->mediaView();
  const QFont font = item->textFont();
  ASSERT_NE(before, nullptr);
  // The text may use the whole width less 30, plus the text view's padding on both sides.
  EXPECT_LE(wide.width(), 400 - 30 + 10 + 16);

  view.maxWidth = 220;
  EXPECT_EQ(item->mediaViewDisplaySize(), wide);  // kept until cleared
  item->clearCachedMediaViews();
  const QSizeF narrow = item->mediaViewDisplaySize();
  EXPECT_LE(narrow.width(), 220 - 30 + 10 + 16);
  EXPECT_GT(narrow.height(), wide.height());
  // 190 is the new maximum of 220 less 30. The exact size shows that the text was laid out again
  // at that width and not just cut off.
  EXPECT_EQ(narrow, textViewSize(setup.text, font, 190) + QSizeF(16, 16));
  EXPECT_EQ(item->textFont(), font);
  EXPECT_EQ(item->textColor(), QColor("#123456"));
  EXPECT_NE(item->mediaView(), nullptr);
}

TEST_F(TextItemTest, HtmlOnlyWhenTheChatViewSaysSo) {
  RowSetup setup;
  setup.text = "<b>Bold</b> and <a href=\"https://example.com\">site</a><script>x()</script>";
  auto plain = makeItem(setup, &view);
  auto* content = contentOf(*plain);
  const QPointF inText = content->textOrigin() + QPointF(2, 4);
  // A click count of 3 selects the whole text, which makes selectedText a way to read what the
  // bubble really shows. As plain text that is the markup itself, tags and script included.
  content->mouseEvent(mouse(Type::Press, inText, 3));
  content->mouseEvent(mouse(Type::Release, inText, 3));
  EXPECT_EQ(content->selectedText(), setup.text);

  setup.html = true;
  auto html = makeItem(setup, &view);
  ASSERT_TRUE(html->showsStyledText());
  auto* styled = contentOf(*html);
  const QPointF inHtml = styled->textOrigin() + QPointF(2, 4);
  styled->mouseEvent(mouse(Type::Press, inHtml, 3));
  styled->mouseEvent(mouse(Type::Release, inHtml, 3));
  // The tags are gone and the script's content is dropped along with its element, so "x()" must
  // not appear in the text.
  EXPECT_EQ(styled->selectedText(), QStringLiteral("Bold and site"));
}

// The cache holds two layouts. a and b are made, a is found again and becomes the newest, and c
// pushes out b, so make runs three times for four requests. Removing the owner a then leaves c
// alone.
TEST(TextLayoutCacheTest, DropsTheLeastRecentlyPaintedFirst) {
  TextLayoutCache cache(2);
  int made = 0;
  auto make = [&made]() -> std::shared_ptr<LaidOutText> {
    ++made;
    return std::make_shared<PlainTextLayout>(QStringLiteral("x"), QFont(), 100);
  };
  // Only the addresses matter: each variable stands for a different owner of a layout.
  int a = 0, b = 0, c = 0;
  const QFont font;
  cache.layout(TextLayoutCache::keyFor(&a, 100, font), make);
  cache.layout(TextLayoutCache::keyFor(&b, 100, font), make);
  cache.layout(TextLayoutCache::keyFor(&a, 100, font), make);  // a painted again
  cache.layout(TextLayoutCache::keyFor(&c, 100, font), make);  // b leaves
  EXPECT_EQ(made, 3);
  EXPECT_NE(cache.peek(TextLayoutCache::keyFor(&a, 100, font)), nullptr);
  EXPECT_EQ(cache.peek(TextLayoutCache::keyFor(&b, 100, font)), nullptr);
  EXPECT_EQ(cache.peek(TextLayoutCache::keyFor(&a, 120, font)), nullptr);  // another width
  cache.removeOwner(&a);
  EXPECT_EQ(cache.count(), 1);
}

TEST(TextLayoutCacheTest, AnotherFontIsAnotherLayout) {
  // The keys are asked in turns, as rows of different fonts paint one after the other.
  const QFont base = QGuiApplication::font();
  QFont bigger = base;
  // QFont gives -1 as pixel size when the font was set in points, so adding 4 would make no usable
  // size. 20 is taken in that case.
  bigger.setPixelSize(base.pixelSize() > 0 ? base.pixelSize() + 4 : 20);
  QFont bold = base;
  // Turning the base font's own flag round gives a different font even when the base is already
  // bold, and the italic one works the same way.
  bold.setBold(!base.bold());
  QFont italic = base;
  italic.setItalic(!base.italic());
  int owner = 0;
  const auto key = [&owner](const QFont& font) { return TextLayoutCache::keyFor(&owner, 100, font); };
  const TextLayoutCache::Key first = key(base);
  for (const QFont& other : {bigger, bold, italic}) {
    EXPECT_FALSE(key(other) == first) << other.key().toStdString();
    // The base key is built again after a key for another font and must still equal the first, so
    // nothing of the font asked before may stay behind in keyFor.
    EXPECT_TRUE(key(base) == first);
    EXPECT_EQ(key(other).font, other.key());
  }
  EXPECT_EQ(first.font, base.key());
}

}  // namespace
