// The safe-box row: heights by kind and the 200 cap, the expand button at the cap, links (only
// web and mail addresses, blue and underlined, and the colour rule), the check box's reports,
// the placeholder without a thumbnail, the voice row's empty media area, an item that cannot be
// decrypted, and the "Saved at" line of an item not yet on the server.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/safebox/SafeboxTableCellView.h"

namespace {

constexpr int kListWidth = 600;

// The identifier 7 is what the recorder's events end in. No keep_key is set, so the plain JSON in
// text is read as it stands.
SafeBoxMessagePtr item(int kind, const QJsonObject& info) {
  auto made = std::make_shared<SafeBoxMessage>();
  made->identifier = 7;
  made->messageType = kind;
  made->text = MiscUtil::dictionaryToString(info);
  made->create_time_ms = 1700000000000LL;
  return made;
}

SafeBoxMessagePtr textItem(const QString& text) {
  return item(SafeBoxMessage::kKindText, {{"msg", text}});
}

// A text of `lines` short lines.
QString linesOf(int lines) {
  QStringList parts;
  for (int i = 0; i < lines; ++i) parts << QStringLiteral("line %1").arg(i);
  // Joined without a trailing newline, so the text has exactly the requested number of lines and
  // no empty last one.
  return parts.join(QLatin1Char('\n'));
}

// The number of lines whose text is at most 200 high, the next one being taller.
int linesAtCap(int width) {
  // Measured instead of written down, because the height of a line depends on the font of the
  // machine. It starts at one line, which is taken to fit, and stops at the last count that still
  // does.
  int lines = 1;
  while (SafeboxTableCellView::textViewActualNeedHeight(linesOf(lines + 1), width) <= 200) ++lines;
  return lines;
}

// The colour expected for a text with links and for an empty one; a text without links is compared
// with Qt::black instead.
QColor bodyColor() {
  return StyleUtil::colorWithHex(QStringLiteral("DE000000"));
}

// The row starts at 0,0 and is as wide as the image, so a point from the cell's own rectangles is
// also the pixel to read. The white fill gives unpainted pixels a known value.
QImage render(SafeboxTableCellView& cell, int height) {
  QImage image(kListWidth, height, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  cell.paint(&painter, QRect(0, 0, kListWidth, height));
  return image;
}

// Keeps the reports in the order they came, as a verb and the item's identifier, so one comparison
// checks the kind, the item, the order and the absence of extra calls. An item without an
// identifier shows as -1.
class Recorder : public SafeboxTableCellViewDelegate {
 public:
  void onSafeboxItemSelected(const SafeBoxMessagePtr& item) override { events << "selected " + itemId(item); }
  void onSafeboxItemUnSelected(const SafeBoxMessagePtr& item) override { events << "unselected " + itemId(item); }
  void onSafeboxItemExpand(const SafeBoxMessagePtr& item) override { events << "expand " + itemId(item); }
  static QString itemId(const SafeBoxMessagePtr& item) { return QString::number(item->identifier.value_or(-1)); }
  QStringList events;
};

TEST(SafeboxTableCellView, RowHeightsByKindAndTheTextCap) {
  const int textWidth = kListWidth - SafeboxTableCellView::kTextWidthInset;
  const int lineHeight = SafeboxTableCellView::textViewActualNeedHeight(QStringLiteral("x"), textWidth);
  // Also guards the division below against a height of zero.
  ASSERT_GT(lineHeight, 10);
  // A text that needs about 500 is cut to 200.
  const QString tall = linesOf(500 / lineHeight + 1);
  ASSERT_GE(SafeboxTableCellView::textViewActualNeedHeight(tall, textWidth), 500);
  // A text row is its text height, at most 200, plus 84 for the rest of the row: 200 + 84 = 284
  // for the tall text. The other kinds have fixed heights that do not depend on their content.
  const struct {
    SafeBoxMessagePtr item;
    int height;
  } cases[] = {
      {textItem(tall), 284},
      {textItem(QStringLiteral("x")), lineHeight + 84},
      {item(SafeBoxMessage::kKindImage, {{"image_path", "a.jpg"}}), 252},
      {item(SafeBoxMessage::kKindVideo, {{"video_path", "a.mp4"}}), 252},
      {item(SafeBoxMessage::kKindFile, {{"file_name", "a.pdf"}}), 158},
      {item(SafeBoxMessage::kKindVoice, {{"voice_path", "a.aac"}}), 158},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SafeboxTableCellView::rowHeight(*c.item, kListWidth, false), c.height)
        << c.item->messageType.value_or(-1) << " " << c.item->text.left(20).toStdString();
  // Takes the width of the text, where rowHeight takes the width of the list; for the same text
  // both must come to the same height.
  EXPECT_EQ(SafeboxTableCellView::cellRequiredHeightWithTextView(tall, textWidth), 284);
}

TEST(SafeboxTableCellView, ExpandButtonOnlyAboveTheCap) {
  const int textWidth = kListWidth - SafeboxTableCellView::kTextWidthInset;
  // The two texts differ by a single line, so they stand right on either side of the cap.
  const int lines = linesAtCap(textWidth);
  SafeboxTableCellView cell;
  cell.setMessage(textItem(linesOf(lines)));
  EXPECT_LE(SafeboxTableCellView::textViewActualNeedHeight(linesOf(lines), textWidth), 200);
  EXPECT_FALSE(cell.expandShown(kListWidth));
  cell.setMessage(textItem(linesOf(lines + 1)));
  EXPECT_GT(SafeboxTableCellView::textViewActualNeedHeight(linesOf(lines + 1), textWidth), 200);
  EXPECT_TRUE(cell.expandShown(kListWidth));

  // The button reports the item; a media row after a long text shows none.
  Recorder recorder;
  cell.delegate = &recorder;
  const int height = SafeboxTableCellView::rowHeight(*cell.message(), kListWidth, false);
  const QRect row(0, 0, kListWidth, height);
  // The hit test and the report are checked apart: this one shows that the button's place is
  // recognised, the direct call below that the delegate hears of it.
  EXPECT_EQ(cell.hitTest(row, cell.expandButtonRect(row).center()), SafeboxTableCellView::Hit::Expand);
  cell.onExpandButton();
  EXPECT_EQ(recorder.events, QStringList{"expand 7"});
  // The same cell is used again, as a list would do, so anything left over from the long text
  // would show up here.
  cell.setMessage(item(SafeBoxMessage::kKindImage, {{"image_path", "a.jpg"}}));
  EXPECT_FALSE(cell.expandShown(kListWidth));
}

TEST(SafeboxTableCellView, OnlyWebAndMailAddressesAreLinks) {
  const QString text = QStringLiteral(
      "see https://example.com/a?b=1, www.example.org and mail bob@example.net or mailto:carol@example.com; "
      "not ftp://files.example.com nor javascript:alert(1) nor file:///etc/passwd");
  QStringList urls;
  for (const SafeboxTableCellView::Link& link : SafeboxTableCellView::findLinks(text)) urls << link.url.toString();
  EXPECT_EQ(urls, (QStringList{"https://example.com/a?b=1", "http://www.example.org", "mailto:bob@example.net",
                               "mailto:carol@example.com"}));

  SafeboxTableCellView cell;
  cell.setMessage(textItem(text));
  const QTextDocument* document = cell.textDocument(536);
  ASSERT_TRUE(document);
  // The links are blue and underlined, the rest keeps the body colour.
  int linked = 0;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    // A fragment is a run of characters with one format, so each link is met here as a fragment of
    // its own.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (format.isAnchor()) {
        ++linked;
        EXPECT_EQ(format.foreground().color(), QColor(Qt::blue)) << it.fragment().text().toStdString();
        EXPECT_TRUE(format.fontUnderline());
        const QUrl url(format.anchorHref());
        EXPECT_TRUE(url.scheme() == "http" || url.scheme() == "https" || url.scheme() == "mailto");
      } else {
        EXPECT_FALSE(format.fontUnderline()) << it.fragment().text().toStdString();
      }
    }
  }
  // Without this count the loop would also pass on a document with no links at all.
  EXPECT_EQ(linked, 4);
  // The text as a whole keeps the body colour; the blue belongs to the link fragments.
  EXPECT_EQ(cell.textColor(), bodyColor());

  // No link: black; no text: the body colour.
  cell.setMessage(textItem(QStringLiteral("ftp://files.example.com and javascript:alert(1)")));
  EXPECT_TRUE(SafeboxTableCellView::findLinks(cell.message()->getMessageString()).isEmpty());
  EXPECT_EQ(cell.textColor(), QColor(Qt::black));
  cell.setMessage(textItem(QString()));
  EXPECT_EQ(cell.textColor(), bodyColor());
}

TEST(SafeboxTableCellView, PressingALinkHandsOnlyTheLink) {
  SafeboxTableCellView cell;
  cell.setMessage(textItem(QStringLiteral("https://example.com")));
  const QRect row(0, 0, kListWidth, SafeboxTableCellView::rowHeight(*cell.message(), kListWidth, false));
  const QRect content = cell.contentRect(row);
  QUrl link;
  // The point lies a little inside the content, over the first characters, and the address begins
  // at the start of the text.
  EXPECT_EQ(cell.hitTest(row, content.topLeft() + QPoint(20, 8), &link), SafeboxTableCellView::Hit::Link);
  EXPECT_EQ(link, QUrl("https://example.com"));
  cell.setMessage(textItem(QStringLiteral("ftp://example.com")));
  // The same point over an address that is no link hits nothing, so the result above came from the
  // link and not from the position.
  EXPECT_EQ(cell.hitTest(row, content.topLeft() + QPoint(20, 8), &link), SafeboxTableCellView::Hit::None);
}

TEST(SafeboxTableCellView, CheckBoxReportsSelectedThenUnselected) {
  SafeboxTableCellView cell;
  Recorder recorder;
  cell.delegate = &recorder;
  cell.setMessage(item(SafeBoxMessage::kKindFile, {{"file_name", "a.pdf"}, {"file_size", 2048}}));
  // The row starts unchecked, so the first press below selects and the second takes it back.
  cell.setSelectingMode(true, false);
  // 158 is the height of a file row, as checked in the heights test.
  const QRect row(0, 0, kListWidth, 158);
  EXPECT_EQ(cell.cardRect(row).left(), SafeboxTableCellView::kSelectingLeading);
  EXPECT_EQ(cell.hitTest(row, cell.selectButtonRect(row).center()), SafeboxTableCellView::Hit::Select);
  // No more button in selection mode.
  EXPECT_NE(cell.hitTest(row, cell.moreButtonRect(row).center()), SafeboxTableCellView::Hit::More);
  cell.onSelectButton();
  EXPECT_TRUE(cell.isSelected());
  cell.onSelectButton();
  EXPECT_FALSE(cell.isSelected());
  EXPECT_EQ(recorder.events, (QStringList{"selected 7", "unselected 7"}));
  cell.setSelectingMode(false, false);
  EXPECT_EQ(cell.cardRect(row).left(), SafeboxTableCellView::kLeading);
  EXPECT_EQ(cell.hitTest(row, cell.moreButtonRect(row).center()), SafeboxTableCellView::Hit::More);
}

TEST(SafeboxTableCellView, PlaceholderUntilTheThumbnailAndAnEmptyVoiceArea) {
  SafeboxTableCellView cell;
  cell.setMessage(item(SafeBoxMessage::kKindVideo, {{"video_path", "v.mp4"}, {"video_duration", 75}}));
  // The expected text comes from the same helper, so this checks that the item's duration reaches
  // the row, not how it is written.
  EXPECT_EQ(cell.durationText(), MiscUtil::secondToDurationString(75));
  const QRect row(0, 0, kListWidth, 252);
  const QRect photo = cell.photoRect(row);
  EXPECT_EQ(photo.height(), SafeboxTableCellView::kPhotoHeight);
  const QImage without = render(cell, 252);
  // Smaller than the picture area, so red near the corner means the image was scaled up to cover
  // it and not merely centred.
  QImage red(40, 30, QImage::Format_ARGB32);
  red.fill(Qt::red);
  cell.setThumbnail(red);
  const QImage with = render(cell, 252);
  // A corner of the picture area: the thumbnail fills it (aspect fill), the placeholder leaves it.
  const QPoint corner = photo.topLeft() + QPoint(12, 12);
  // White has a high red value too, so red alone proves nothing; the low green is what tells the
  // thumbnail from a light background.
  EXPECT_GT(qRed(with.pixel(corner)), 150);
  EXPECT_LT(qGreen(with.pixel(corner)), 100);
  EXPECT_GT(qGreen(without.pixel(corner)), 150);
  EXPECT_EQ(cell.hitTest(row, photo.center()), SafeboxTableCellView::Hit::Message);

  // The voice row: only the card and its line; a click on its middle opens nothing.
  cell.setMessage(item(SafeBoxMessage::kKindVoice, {{"voice_path", "a.aac"}}));
  const QRect voiceRow(0, 0, kListWidth, 158);
  EXPECT_EQ(cell.hitTest(voiceRow, cell.contentRect(voiceRow).center()), SafeboxTableCellView::Hit::None);
}

TEST(SafeboxTableCellView, AnUndecryptableItemNeverShowsItsPayload) {
  // Not JSON, and holding the word that the check below looks for in the shown text.
  const QString cipher = QStringLiteral("U2FsdGVkX1+cipherTEXTthatIsNoJson==");
  // An image is tried as well as a text, since a media row would otherwise take its usual layout.
  for (int kind : {SafeBoxMessage::kKindText, SafeBoxMessage::kKindImage}) {
    auto synced = std::make_shared<SafeBoxMessage>();
    synced->identifier = 9;
    synced->messageType = kind;
    synced->keep_key = QStringLiteral("K9");
    synced->create_time_ms = 1700000000000LL;
    synced->text = cipher;
    ASSERT_TRUE(synced->isUndecryptable());
    SafeboxTableCellView cell;
    cell.setMessage(synced);
    const QTextDocument* document = cell.textDocument(536);
    ASSERT_TRUE(document) << kind;
    EXPECT_EQ(document->toPlainText(), BundleEx::localizedStringForKey("safebox_item_undecryptable"));
    EXPECT_FALSE(document->toPlainText().contains(QStringLiteral("cipher")));
    EXPECT_FALSE(cell.expandShown(kListWidth));
    // The row follows the height of the notice, rounded up, with the same 84 as a text row. For
    // the image kind this replaces the fixed 252.
    EXPECT_EQ(SafeboxTableCellView::rowHeight(*synced, kListWidth, false),
              static_cast<int>(std::ceil(document->size().height())) + 84);
  }
}

TEST(SafeboxTableCellView, SavedAtTheServersTimeElseWhenKeptHere) {
  // Builds the expected line from the same helpers as the app, so the test holds in whatever
  // language and time zone it runs.
  const auto line = [](qint64 ms) {
    return foundation::shownFormat("%@ %@", BundleEx::localizedStringForKey("Saved at"),
                                   StyleUtil::pinDateString(MiscUtil::dateFromMsObj(QVariant(ms))));
  };
  SafeboxTableCellView cell;
  SafeBoxMessagePtr kept = textItem(QStringLiteral("kept"));
  // About 115 days before the create time, so the two dates read differently and the line shows
  // which of them was used.
  kept->time_ms = 1690000000000LL;
  cell.setMessage(kept);
  EXPECT_EQ(cell.savedAtLine(), line(1700000000000LL));
  // Kept here, not yet uploaded: no create time, the time it was kept.
  kept->create_time_ms.reset();
  // The item was changed in place, so it is handed over again for the cell to take up the change.
  cell.setMessage(kept);
  EXPECT_EQ(cell.savedAtLine(), line(1690000000000LL));
  // If the date came out empty on both sides, the comparison above would still match; this makes
  // sure that something follows the words.
  EXPECT_NE(cell.savedAtLine().trimmed(), BundleEx::localizedStringForKey("Saved at"));
}

}  // namespace
