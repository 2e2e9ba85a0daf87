// A word wider than its line (a long address, a run of one letter) breaks inside the word: the
// quote of a text bubble and the bot buttons stay within the bubble's width, measured as they
// are painted, while texts whose words fit wrap at word boundaries exactly as before.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QJsonArray>
#include <QLabel>

#include "ItemPaintSupport.h"
#include "TestSupport.h"
#include "TextItemFixture.h"
#include "ui/cells/ActionSheetBlock.h"
#include "ui/cells/TextMeasure.h"
#include "ui/foundation/DefaultStyle.h"

namespace {

using namespace textitemtest;

const QString kWord = QString(2000, QLatin1Char('w'));

QFont px(int size) {
  QFont f;
  f.setPixelSize(size);
  return f;
}

// The bands of rows holding anything but white between `top` and `bottom`: the lines drawn there.
int inkedBands(const QImage& image, int top, int bottom) {
  int bands = 0;
  bool inBand = false;
  for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
    bool inked = false;
    for (int x = 0; x < image.width() && !inked; ++x) inked = image.pixel(x, y) != qRgb(255, 255, 255);
    if (inked && !inBand) ++bands;
    inBand = inked;
  }
  return bands;
}

TEST(LongWordTest, TextsWhoseWordsFitMeasureAsTheWordWrappedRectangle) {
  const QFont font = px(13);
  const QFontMetricsF metrics(font);
  const QString texts[] = {
      QStringLiteral("Hi"),
      QStringLiteral("two\nlines"),
      QStringLiteral("A sentence that wraps onto a few lines at the narrow width of a quote."),
      QStringLiteral("\u4F1A\u8BAE\u5728\u660E\u5929\u4E0A\u5348\u5341\u70B9\u5F00\u59CB\uFF0C\u8BF7\u51C6\u65F6"),
      QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 \u0641\u064A \u0627\u0644\u062F\u0631\u062F"),
      QStringLiteral("\U0001F600 \U0001F389 \U0001F44D ok"),
  };
  for (const QString& text : texts) {
    for (const double width : {80.0, 120.0, 300.0}) {
      SCOPED_TRACE(text.toStdString() + " at " + std::to_string(width));
      const QRectF words = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text);
      const QSizeF size = textmeasure::wrappedTextSize(text, font, width);
      EXPECT_NEAR(size.width(), words.width(), 0.01);
      EXPECT_NEAR(size.height(), words.height(), 0.01);
    }
  }
}

TEST(LongWordTest, AWordWiderThanTheLineBreaksInsideIt) {
  QLabel label;
  const double line = textmeasure::wrappedTextSize(QStringLiteral("w"), px(13), 120).height();
  for (const QString& text : {kWord, QStringLiteral("see ") + kWord + QStringLiteral(" end")}) {
    const QSizeF size = IMMessageTextItem::sizeOfString(text, px(13), 120, &label);
    EXPECT_LE(size.width(), 120);
    EXPECT_GT(size.height(), 10 * line) << "the word's lines";
  }
  // Words that fit still break only between words: "aaaa" / "bbbb", not "aaaa b" / "bbb".
  const QFontMetricsF metrics(px(13));
  const QSizeF words =
      textmeasure::wrappedTextSize(QStringLiteral("aaaa bbbb"), px(13), metrics.horizontalAdvance("aaaa bb"));
  EXPECT_NEAR(words.width(), std::max(metrics.horizontalAdvance("aaaa"), metrics.horizontalAdvance("bbbb")), 0.5);
  EXPECT_NEAR(words.height(), 2 * line, 2);
}

TEST(LongWordTest, AQuoteOfALongWordKeepsTheBubbleWithinTheWidth) {
  for (const double maxWidth : {120.0, 220.0}) {
    SCOPED_TRACE(maxWidth);
    ChatViewStandIn view;
    view.maxWidth = maxWidth;
    RowSetup quotedSetup;
    quotedSetup.text = QStringLiteral("look: ") + kWord;
    auto quoted = makeRecord(quotedSetup);
    quoted->sender = "bob";
    view.cache.insert(77, quoted);
    RowSetup setup;
    setup.text = QStringLiteral("ok");
    setup.payload.insert("quote", QJsonObject{{"qoute_global_id", 77}});
    auto item = makeItem(setup, &view);
    ASSERT_TRUE(item->quoteInfo());
    EXPECT_LE(item->quoteSubTitleLabelSize().width(), maxWidth - 30 - 12);
    EXPECT_LE(item->mediaViewDisplaySize().width(), maxWidth);
    EXPECT_FALSE(render(*item).isNull());
  }
}

TEST(LongWordTest, ABotButtonOfALongWordWrapsWithinTheBubble) {
  const QJsonObject info{{"actions", QJsonArray{QJsonObject{{"label", kWord}}, QJsonObject{{"label", "No"}}}}};
  for (const double maxWidth : {120.0, 220.0}) {
    SCOPED_TRACE(maxWidth);
    ChatViewStandIn view;
    view.maxWidth = maxWidth;
    RowSetup setup;
    setup.text = QStringLiteral("Pick one");
    auto item = makeItem(setup, &view);
    item->actionSheetInfo = info;
    const double panel = maxWidth - 30;
    EXPECT_LE(IMActionSheetView::viewRequiredWidthWithInfo(info, panel), panel);
    EXPECT_LE(item->mediaViewDisplaySize().width(), maxWidth);
    EXPECT_FALSE(render(*item).isNull());
  }

  // Painted as measured: the label's lines fill its button, not one line of it.
  const double width = 220;
  IMActionSheetView sheet;
  sheet.setInfo(info);
  const double first = IMActionSheetView::getButtonHeightWithTitle(sheet.buttonTitles().first(), width);
  const double line = IMActionSheetView::getStringHeight(QStringLiteral("w"), width).height();
  ASSERT_GT(first - 30, 10 * line);
  sheet.frame = QRectF(0, 0, width, IMActionSheetView::viewRequiredHeightWithInfo(info, width));
  QImage image(QSize(int(width), int(sheet.frame.height())), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    sheet.paint(painter);
  }
  // Below its top line the button holds a band of ink for each of the label's lines (drawn on one
  // line, the word would make one band).
  const int lines = int((first - 30) / line);
  EXPECT_GT(inkedBands(image, 2, int(first)), lines / 2);
}

TEST(LongWordTest, Snapshot) {
  ChatViewStandIn view;
  view.maxWidth = 220;
  RowSetup quotedSetup;
  quotedSetup.text = QStringLiteral("look: ") + kWord;
  auto quoted = makeRecord(quotedSetup);
  quoted->sender = "bob";
  view.cache.insert(77, quoted);
  view.names.insert("bob", "Bob Builder");
  RowSetup quote;
  quote.text = QStringLiteral("ok");
  quote.payload.insert("quote", QJsonObject{{"qoute_global_id", 77}});
  RowSetup buttons;
  buttons.text = QStringLiteral("Pick one");
  auto withButtons = makeItem(buttons, &view);
  withButtons->actionSheetInfo =
      QJsonObject{{"actions", QJsonArray{QJsonObject{{"label", kWord.left(120)}}, QJsonObject{{"label", "No"}}}}};
  BubbleCanvas canvas({{"quote of a long word", makeItem(quote, &view)}, {"bot button of a long word", withButtons}},
                      260);
  const QString path = testsupport::saveSnapshot(&canvas, QStringLiteral("text-bubbles-long-word"));
  EXPECT_FALSE(path.isEmpty());
}

}  // namespace
