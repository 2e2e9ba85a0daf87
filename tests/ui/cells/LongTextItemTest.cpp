// Texts longer than the input takes (received ones can be any length): the bubble measures, lays
// out and paints only their start, cut where a character ends, and a "Show more" link that opens
// the whole text in a viewer holding it in bounded blocks; the message itself keeps the whole text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBoundaryFinder>

#include "TestSupport.h"
#include "TextItemFixture.h"
#include "core/foundation/BundleEx.h"
#include "ui/cells/PlainTextLayout.h"
#include "ui/cells/WholeTextViewer.h"
#include "ui/foundation/TextLimit.h"

namespace {

using namespace textitemtest;
using Type = CellMouseEvent::Type;
using foundation::kMessageTextLimit;

constexpr int kMiB = 1 << 20;

class LongTextItemTest : public ::testing::Test {
 protected:
  void SetUp() override { BundleEx::setLanguage(QStringLiteral("en")); }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QPlainTextEdit*>(w)) delete w;
  }
  static QPlainTextEdit* openViewer() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* v = qobject_cast<QPlainTextEdit*>(w); v && v->isVisible()) return v;
    return nullptr;
  }
  ChatViewStandIn view;
};

TEST_F(LongTextItemTest, ALongTextIsMeasuredLaidOutAndPaintedOnlyUpToTheLimit) {
  const QString label = QStringLiteral("Show more");
  struct Case {
    const char* name;
    QString text;
  };
  const Case cases[] = {
      {"one word of 1 MiB", QString(kMiB, QLatin1Char('a'))},
      {"1 MiB of direction overrides", QString(kMiB, QChar(0x202E))},
      // Four units a character: a cut at the limit would split one.
      {"emoji with skin tones",
       QStringLiteral("x") + QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD").repeated(kMessageTextLimit / 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowSetup setup;
    setup.text = c.text;
    auto item = makeItem(setup, &view);
    const QSizeF size = item->mediaViewDisplaySize();
    EXPECT_GT(size.height(), 40);
    const QImage image = render(*item);
    EXPECT_FALSE(image.isNull());

    ASSERT_TRUE(item->textIsCut());
    const QString shown = item->shownText();
    ASSERT_TRUE(shown.endsWith(QStringLiteral("\u2026\n") + label));
    const qsizetype cut = shown.size() - label.size() - 2;
    EXPECT_LE(cut, kMessageTextLimit);
    EXPECT_GT(cut, kMessageTextLimit - 8);
    EXPECT_EQ(shown.left(cut), c.text.left(cut));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, c.text.left(cut + 8));
    graphemes.setPosition(int(cut));
    EXPECT_TRUE(graphemes.isAtBoundary());
    EXPECT_EQ(item->textLayout()->length(), shown.size());
    // The record and row model keep the whole text: copying the message copies all of it.
    EXPECT_EQ(item->messageUIModel()->text.size(), c.text.size());
  }
}

// A bot's HTML text is cut the same way, on the text it reads as: 1 MiB of emoji references
// lays out at most the limit and the link, and the viewer shows the text without its tags.
TEST_F(LongTextItemTest, ALongHtmlTextIsLaidOutOnlyUpToTheLimit) {
  const QString label = QStringLiteral("Show more");
  const QString reference = QStringLiteral("&#x1F600;");
  RowSetup setup;
  setup.html = true;
  setup.text = QStringLiteral("<b>start</b> ") + reference.repeated(kMiB / int(reference.size()));
  auto item = makeItem(setup, &view);
  ASSERT_TRUE(item->showsStyledText());
  ASSERT_TRUE(item->textIsCut());
  const QString shown = item->messageUIModel()->attrText->plainText();
  ASSERT_TRUE(shown.endsWith(label));
  EXPECT_LE(shown.size(), kMessageTextLimit + 2 + label.size());
  EXPECT_GT(shown.size(), kMessageTextLimit - 8);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("start \U0001F600")));
  const std::shared_ptr<LaidOutText> laid = item->textLayout();
  EXPECT_LE(laid->length(), shown.size() + 1);  // and the break before the link
  bool linked = false;
  for (double y = laid->size().height() - 1; y > 0 && !linked; y -= 2)
    for (double x = 1; x < laid->size().width() && !linked; x += 4)
      linked = laid->linkAt({x, y}) == QLatin1String(IMMessageTextItem::kShowMoreLink);
  EXPECT_TRUE(linked) << "the link is on the last line";
  EXPECT_GT(item->mediaViewDisplaySize().height(), 40);
  EXPECT_FALSE(render(*item).isNull());

  QPlainTextEdit* viewer = item->showWholeText();
  ASSERT_NE(viewer, nullptr);
  const QString whole = viewer->toPlainText().remove(QLatin1Char('\n'));
  EXPECT_TRUE(whole.startsWith(QStringLiteral("start \U0001F600\U0001F600")));
  EXPECT_FALSE(whole.contains(QStringLiteral("&#x")));
  EXPECT_GT(whole.size(), shown.size());

  // A styled text within the limit is whole, without the link.
  setup.text = QStringLiteral("<i>short</i>");
  auto small = makeItem(setup, &view);
  EXPECT_FALSE(small->textIsCut());
  EXPECT_EQ(small->messageUIModel()->attrText->plainText(), QStringLiteral("short"));
  EXPECT_EQ(small->showWholeText(), nullptr);
}

// Received texts shaped to cost the bubble most: each is laid out as a bounded start (its text,
// its styled runs and its lines), cut with the link, and only the start of the HTML is ever read.
TEST_F(LongTextItemTest, CostlyShapesLayOutABoundedStart) {
  const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
  const QString zwj(QChar(0x200D));
  auto filled = [](const QString& piece, qsizetype units) { return piece.repeated(units / piece.size() + 1); };
  struct Case {
    const char* name;
    bool html;
    QString text;
  };
  const Case cases[] = {
      {"styles changing every character", true, filled(QStringLiteral("<b>a</b><i>b</i>"), 64 * 1024)},
      {"styled words", true, filled(QStringLiteral("<b>word</b> "), 2 * kMiB)},
      // The text after the tags lies beyond what the bubble reads.
      {"tags without text, then text", true, filled(QStringLiteral("<b></b>"), 2 * kMiB) + QStringLiteral("tail")},
      {"a link that never closes", true, QStringLiteral("<a href=\"") + QString(2 * kMiB, QLatin1Char('x'))},
      {"unopened tags", true, filled(QStringLiteral("<<i>"), 2 * kMiB)},
      {"one grapheme of joined families", true, family + filled(zwj + family, 2 * kMiB)},
      {"plain joined families", false, family + filled(zwj + family, 2 * kMiB)},
      {"newlines", false, filled(QStringLiteral("a\n"), 2 * kMiB)},
      {"combining marks on one letter", false, QStringLiteral("a") + QString(2 * kMiB, QChar(0x0301))},
      {"bidi overrides and Hebrew", false,
       filled(QString::fromUtf8("\xE2\x80\xAE"
                                "abc \xD7\x90\xD7\x91 \xE2\x80\xAD"
                                "12 "),
              2 * kMiB)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RowSetup setup;
    setup.html = c.html;
    setup.text = c.text;
    auto item = makeItem(setup, &view);
    EXPECT_TRUE(item->textIsCut());
    const QString shown = c.html ? item->messageUIModel()->attrText->plainText() : item->shownText();
    EXPECT_LE(shown.size(), kMessageTextLimit + 2 + 9);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Show more")));
    EXPECT_FALSE(shown.contains(QStringLiteral("tail")));
    if (c.html) {
      EXPECT_LE(item->messageUIModel()->attrText->runs.size(), 1003) << "runs, with the link's three";
    }
    const std::shared_ptr<LaidOutText> laid = item->textLayout();
    EXPECT_LE(laid->length(), shown.size() + 1);
    if (const auto* plain = dynamic_cast<const PlainTextLayout*>(laid.get())) {
      EXPECT_LE(plain->lineCount(), 2 * kMessageTextLimit);
    }
    EXPECT_GT(item->mediaViewDisplaySize().height(), 0);
    EXPECT_FALSE(render(*item).isNull());
  }
}

TEST_F(LongTextItemTest, AShortTextIsShownWholeWithoutTheLink) {
  RowSetup setup;
  setup.text = QString(kMessageTextLimit, QLatin1Char('b'));
  auto item = makeItem(setup, &view);
  EXPECT_FALSE(item->textIsCut());
  EXPECT_EQ(item->shownText(), setup.text);
  EXPECT_EQ(item->showWholeText(), nullptr);
}

TEST_F(LongTextItemTest, ShowMoreOpensTheWholeTextInAViewerOfBoundedBlocks) {
  RowSetup setup;
  setup.text = QStringLiteral("first line\n") + QString(kMessageTextLimit * 3 + 7, QLatin1Char('w')) +
               QStringLiteral("\nlast line");
  auto item = makeItem(setup, &view);
  auto* content = contentOf(*item);
  render(*item);
  // The link is on the text's last line: find it with the pointer.
  const QSizeF size = item->mediaViewDisplaySize();
  std::optional<QPointF> onLink;
  for (double y = size.height() - 1; y > 0 && !onLink; y -= 2)
    for (double x = 1; x < size.width() && !onLink; x += 4)
      if (content->cursorAt({x, y}) == Qt::PointingHandCursor) onLink = QPointF(x, y);
  ASSERT_TRUE(onLink);
  EXPECT_TRUE(content->mouseEvent(mouse(Type::Press, *onLink)));
  EXPECT_TRUE(content->mouseEvent(mouse(Type::Release, *onLink)));
  EXPECT_TRUE(view.calls.isEmpty()) << "the link is the bubble's own";

  ASSERT_TRUE(testsupport::spinUntil([] { return openViewer() != nullptr; }));
  QPlainTextEdit* viewer = openViewer();
  EXPECT_TRUE(viewer->isReadOnly());
  EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Show more"));
  EXPECT_EQ(viewer->toPlainText().remove(QLatin1Char('\n')), QString(setup.text).remove(QLatin1Char('\n')));
  int blocks = 0;
  for (QTextBlock b = viewer->document()->begin(); b.isValid(); b = b.next(), ++blocks)
    EXPECT_LE(b.length() - 1, kMessageTextLimit);
  EXPECT_EQ(blocks, 6);  // the first line, the long one in four, the last line
}

// The viewer of 1 MiB of one word or of direction overrides is built and painted: it lays out
// only the blocks in sight, and none of them is longer than the limit.
TEST_F(LongTextItemTest, TheViewerOfAHugeTextHoldsItInBlocksOfTheLimit) {
  for (const QString& text : {QString(kMiB, QLatin1Char('a')), QString(kMiB, QChar(0x202E))}) {
    QPlainTextEdit* viewer = WholeTextViewer::open(text, QStringLiteral("t"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return viewer->isVisible(); }));
    EXPECT_FALSE(viewer->grab().isNull());
    EXPECT_EQ(viewer->document()->blockCount(), (kMiB + kMessageTextLimit - 1) / kMessageTextLimit);
    EXPECT_EQ(viewer->document()->characterCount() - viewer->document()->blockCount(), kMiB);
    viewer->close();
  }
  // Lines of the limit or shorter stay as they are; a character is never split.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
  EXPECT_EQ(WholeTextViewer::inBlocks(QStringLiteral("a\n\nb"), 3), QStringLiteral("a\n\nb"));
  EXPECT_EQ(WholeTextViewer::inBlocks(emoji.repeated(3), 6), emoji + QStringLiteral("\n") + emoji + "\n" + emoji);
}

}  // namespace
