// The post card of the feed, alone: the photo grid's tiles and the photos they open, the cut
// before "...More" (never below zero, never inside a character), the count, date and audience
// texts, the cut and whole text of a long post, files split into tiles and chips, which addresses
// become links and which of them open, and a like without a feed model.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <cmath>

#include "PostFeedTestSupport.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/posts/SocialPostModel.h"
#include "ui/cells/MessageLinks.h"
#include "ui/foundation/PixelFont.h"
#include "ui/posts/PostFeedLayout.h"
#include "ui/posts/PostTableCellView.h"

namespace {

using postfeedtest::feedPost;
using postfeedtest::fileJson;

// The language is shared by the whole process, so a test that changes it has to put it back, also
// when an ASSERT leaves the test early. The destructor sets English and not the language found
// before, so an inner guard would end an outer one's language too.
class LanguageGuard {
 public:
  explicit LanguageGuard(const QString& code) { BundleEx::setLanguage(code); }
  ~LanguageGuard() { BundleEx::setLanguage(QStringLiteral("en")); }
};

// The card of a post as the feed model's row dictionary fills it.
SocialPostTableCellViewPtr cardOf(const posts::PostPtr& post) {
  // The model lives only for this call, and the card is used after it is gone. Going through the
  // row dictionary tests the same keys the feed uses, and with a single post the row is 0.
  SocialPostModel model;
  model.allPostList = {post};
  auto card = std::make_shared<SocialPostTableCellView>();
  card->setData(model.getPostDataByRow(0));
  return card;
}

// Walks the laid out document fragment by fragment and collects the target of each link in text
// order. The width of 400 only shapes the lines and has no bearing on what counts as a link.
QStringList anchorsOf(const QString& text) {
  QStringList anchors;
  const auto document = postCardTextDocument(text, 400);
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isAnchor()) anchors.append(it.fragment().charFormat().anchorHref());
  return anchors;
}

TEST(PostFeedCellTest, PhotoGridTilesAndTheirPhotos) {
  const int w = 400;
  struct Case {
    int n;
    QList<QSize> sizes;
    QList<int> photos;
    int more;  // on the last tile
  };
  // Gaps of 8 are taken off before the division: for 400, half is 392 / 2 = 196 and third is 384 /
  // 3 = 128, and 3 * 128 + 2 * 8 fills the 400 again.
  const int half = (w - 8) / 2, third = (w - 16) / 3;
  // Five tiles are the most that are shown. The photos beyond them are counted on the last tile: 6
  // gives 1 and 9 gives 4. With two rows the heights are 136 + 8 + 144 = 288, and with one row 8 +
  // 280 = 288.
  const std::vector<Case> cases = {
      {1, {{w, 280}}, {0}, 0},
      {2, {{half, 280}, {half, 280}}, {0, 1}, 0},
      {3, {{w, 136}, {half, 144}, {half, 144}}, {0, 1, 2}, 0},
      {4, {{w, 136}, {third, 144}, {third, 144}, {third, 144}}, {0, 1, 2, 3}, 0},
      {5, {{half, 136}, {half, 136}, {third, 144}, {third, 144}, {third, 144}}, {0, 1, 2, 3, 4}, 0},
      {6, {{half, 136}, {half, 136}, {third, 144}, {third, 144}, {third, 144}}, {0, 1, 2, 3, 4}, 1},
      {9, {{half, 136}, {half, 136}, {third, 144}, {third, 144}, {third, 144}}, {0, 1, 2, 3, 4}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const QList<postfeed::PhotoTile> tiles = postfeed::photoTiles(c.n, w);
    // This has to stop the test when it fails, since the loop below indexes the expected sizes by
    // the number of tiles.
    ASSERT_EQ(tiles.size(), c.sizes.size());
    for (int i = 0; i < tiles.size(); ++i) {
      EXPECT_EQ(tiles.at(i).rect.size(), c.sizes.at(i)) << i;
      EXPECT_EQ(tiles.at(i).photoIndex, c.photos.at(i)) << i;
      EXPECT_EQ(tiles.at(i).moreCount, i == tiles.size() - 1 ? c.more : 0) << i;
      EXPECT_LT(tiles.at(i).rect.bottom(), postfeed::kGridHeight) << i;
    }
    // One row starts 8 below the grid's top; of two, the second starts 8 below the first and
    // ends at the grid's bottom.
    EXPECT_EQ(tiles.first().rect.top(), c.n <= 2 ? 8 : 0);
    if (c.n >= 3) {
      EXPECT_EQ(tiles.last().rect.top(), 136 + 8);
    }
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height: 144 +
    // 144 - 1 = 287, so the 1 is added back to reach 288.
    EXPECT_EQ(tiles.last().rect.bottom() + 1, postfeed::kGridHeight);
  }
  // The second tile of the second row opens photo 3 from five photos on, photo 2 for three or four.
  EXPECT_EQ(postfeed::photoTiles(5, w).at(3).photoIndex, 3);
  // With three or four photos the first row holds a single tile, so the second tile of the second
  // row is at index 2. With five it is at index 3, after two tiles above.
  EXPECT_EQ(postfeed::photoTiles(3, w).at(2).photoIndex, 2);
  EXPECT_EQ(postfeed::photoTiles(4, w).at(2).photoIndex, 2);
  EXPECT_TRUE(postfeed::photoTiles(0, w).isEmpty());
}

TEST(PostFeedCellTest, CutBeforeMoreNeverGoesBelowZero) {
  // Stands in for measuring the text: a prefix fits as long as it has at most n units, so the
  // expected cut can be worked out without fonts.
  const auto upTo = [](int n) { return [n](int length) { return length <= n; }; };
  const QString longText(300, QLatin1Char('a'));
  // Shorter than the suffix, or nothing fits (narrower than "More"): nothing is kept.
  EXPECT_EQ(postfeed::keptLengthBeforeMore(QStringLiteral("abc"), 7, upTo(1000)), 0);
  EXPECT_EQ(postfeed::keptLengthBeforeMore(longText, 7, upTo(0)), 0);
  // Five units fit but the suffix takes seven, so 5 - 7 = -2 has to become 0. A negative length
  // handed to QString::left would return the whole text.
  EXPECT_EQ(postfeed::keptLengthBeforeMore(longText, 7, upTo(5)), 0);
  EXPECT_EQ(postfeed::keptLengthBeforeMore(QString(), 7, upTo(1000)), 0);
  // The longest fitting prefix, less the suffix.
  EXPECT_EQ(postfeed::keptLengthBeforeMore(longText, 7, upTo(50)), 43);
  // Never inside a surrogate pair: "aaaa" then an emoji (two units).
  const QString emoji = QStringLiteral("aaaa") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("bbbbbb");
  // Six units fit, less 1 gives 5, which lies between the two halves of the emoji at units 4 and
  // 5. The cut steps back to 4 and drops the emoji whole.
  EXPECT_EQ(postfeed::keptLengthBeforeMore(emoji, 1, upTo(6)), 4);
}

TEST(PostFeedCellTest, CountDateAndAudienceTexts) {
  const struct {
    qint64 count;
    const char* likes;
    const char* comments;
  } english[] = {{0, "0 Likes", "0 Comments"},
                 {1, "1 Like", "1 Comment"},
                 {2, "2 Likes", "2 Comments"},
                 {21, "21 Likes", "21 Comments"}};
  // 21 is there to show that only 1 takes the singular: a rule that looked at the last digit would
  // give "21 Like".
  for (const auto& c : english) {
    EXPECT_EQ(postfeed::likeCountText(c.count, "en"), c.likes);
    EXPECT_EQ(postfeed::commentCountText(c.count, "en"), c.comments);
  }
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  {
    // The guard is needed besides the "ja" argument, because the expected words come from
    // localized(), which follows the current language. The block ends it before the English
    // checks.
    LanguageGuard ja(QStringLiteral("ja"));
    for (const qint64 count : {0, 1, 21}) {
      EXPECT_EQ(postfeed::likeCountText(count, "ja"), QString::number(count) + QStringLiteral("いいね"));
    }
    const QString line = postfeed::dateLine(1767225600000LL, "ja");
    // Japanese puts the words after the date and English before it, so one fixed order of joining
    // cannot serve both.
    EXPECT_TRUE(line.endsWith(foundation::localized("Published at"))) << line.toStdString();
    EXPECT_EQ(postfeed::dateLine(now * 1000, "ja"), foundation::localized("Just"));
  }
  EXPECT_TRUE(postfeed::dateLine(1767225600000LL, "en").startsWith("Published at "));
  // An age reads on its own: never "Published at Just now" or "Published at 5 minutes ago".
  EXPECT_EQ(postfeed::dateLine(now * 1000, "en"), "Just now");
  // dateLine takes milliseconds, hence the factor of 1000. 300 seconds are 5 minutes and still
  // read as an age, while 30 days fall back to the written date.
  EXPECT_EQ(postfeed::dateLine((now - 300) * 1000, "en"), "5 minutes ago");
  EXPECT_TRUE(postfeed::dateLine((now - 30 * 86400) * 1000, "en").startsWith("Published at "));

  struct Case {
    const char* room;
    const char* icon;
    int leading;
  };
  // The rooms "0", "1" and "2" stand for audiences with an icon, which moves the date from 69 to
  // 88. Other rooms, such as the group number "345" or the pair "12-40", show no icon and leave
  // the date at 69.
  for (const Case& c : std::vector<Case>{{"0", "icon_sign_public", 88},
                                         {"1", "icon_sign_specificfriends", 88},
                                         {"2", "icon_sign_private", 88},
                                         {"345", "", 69},
                                         {"12-40", "", 69}}) {
    SCOPED_TRACE(c.room);
    EXPECT_EQ(postfeed::audienceOf(c.room).iconName, QLatin1String(c.icon));
    EXPECT_EQ(postfeed::audienceOf(c.room).dateLeading, c.leading);
  }
}

TEST(PostFeedCellTest, LongTextIsCutWithMoreAndAClickShowsItWhole) {
  const int width = 560;
  // Grow a text line by line until the card cuts it: below 119 points it shows whole.
  QString text = QStringLiteral("line");
  SocialPostTableCellViewPtr card = cardOf(feedPost(1, text));
  int lines = 1;
  // The limit of 40 lines ends the loop if the card never cuts, and the ASSERT after it then
  // reports that. On the way, each uncut text has to be shown unchanged and stay below the cut
  // height.
  while (!card->isCut(width) && lines < 40) {
    EXPECT_LT(card->textAreaHeight(width), postfeed::kTextCutHeight);
    EXPECT_EQ(card->shownText(width), text);
    text += QStringLiteral("\nline ") + QString::number(++lines);
    card = cardOf(feedPost(1, text));
  }
  ASSERT_TRUE(card->isCut(width));
  EXPECT_EQ(card->textAreaHeight(width), postfeed::kTextCutHeight);
  const QString shown = card->shownText(width);
  EXPECT_TRUE(shown.endsWith(QStringLiteral("...") + foundation::localized("More"))) << shown.toStdString();
  // 7 is the length of "...More" in English, 3 + 4. What remains has to be an unchanged beginning
  // of the text.
  EXPECT_TRUE(text.startsWith(shown.left(shown.size() - 7)));

  // Counts how often the card asks for a new layout. Showing the text whole changes the height of
  // the row, which the card cannot apply by itself.
  struct Host : SocialPostTableCellDelegate {
    int layouts = 0;
    void updateCellLayoutByCell(SocialPostTableCellView&) override { ++layouts; }
  } host;
  card->cellDelegate = &host;
  card->moreTextAction();
  EXPECT_FALSE(card->isCut(width));
  EXPECT_GE(card->textAreaHeight(width), postfeed::kTextCutHeight);
  EXPECT_EQ(card->shownText(width), text);
  // The action is a toggle: the second call cuts the text again. Both directions ask the host for
  // a layout, so the count ends at 2.
  card->moreTextAction();
  EXPECT_TRUE(card->isCut(width));
  EXPECT_EQ(host.layouts, 2);

  // No text: the text area is one point high.
  EXPECT_EQ(cardOf(feedPost(2, QString()))->textAreaHeight(width), 1);
}

// The suffix never runs out of the text area, also where "More" is wider than the units it takes
// the place of (Japanese).
TEST(PostFeedCellTest, CutTextAndItsSuffixFitTheTextArea) {
  QString text;
  for (int i = 1; i <= 12; ++i) text += QStringLiteral("Day %1 of the trip: we walked along the coast. ").arg(i);
  for (const char* language : {"en", "ja"}) {
    SCOPED_TRACE(language);
    // Made inside the loop, so each language ends before the next begins. It has to come before
    // the suffix and the card, as both depend on the language.
    const LanguageGuard guard{QString::fromLatin1(language)};
    const QString suffix = QStringLiteral("...") + foundation::localized("More");
    for (int width : {300, 560, 640}) {
      SCOPED_TRACE(width);
      const auto card = cardOf(feedPost(6, text));
      ASSERT_TRUE(card->isCut(width));
      const QString shown = card->shownText(width);
      ASSERT_TRUE(shown.endsWith(suffix));
      // The same width the card gives its text: the inset on both sides and 16 more. With a
      // different width the lines would break elsewhere, and the height below would say nothing
      // about the card.
      const int textWidth = width - 2 * SocialPostTableCellView::kSideInset - 16;
      // The suffix is taken off because the cut document is made from the kept text alone, as in
      // the step back of the test below.
      const auto document = postCardCutDocument(shown.left(shown.size() - suffix.size()), textWidth);
      EXPECT_LE(document->size().height(), postfeed::kTextCutHeight);
      // A cut to nothing would also fit the height, so at least some text has to remain beside the
      // suffix.
      EXPECT_GT(shown.size(), suffix.size() + 20);  // not cut back to nothing
    }
  }
}

// The cut found from one layout's guess is the one the plain rule finds: every prefix measured
// from length 1 up until one no longer fits, then stepped back until "...More" fits beside it.
TEST(PostFeedCellTest, CutFromOneLayoutIsThePlainRulesCut) {
  const auto repeat = [](const QString& part, int n) {
    QString out;
    for (int i = 0; i < n; ++i) out += part;
    return out;
  };
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD ");
  const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
  // The texts break in different ways: at spaces, between characters, inside words wider than a
  // line and at line ends, and some hold emoji made of several code points. Each has to be long
  // enough to be cut even at the width of 900.
  const struct {
    const char* name;
    QString text;
  } cases[] = {
      {"latin", repeat(QStringLiteral("The tide came in over the rocks while we talked. "), 20)},
      {"cjk", repeat(QString::fromUtf8("\xE4\xBB\x8A\xE6\x97\xA5\xE3\x81\xAF\xE6\xB5\xB7\xE3\x81\xB8\xE8\xA1\x8C\xE3"
                                       "\x81\x8D\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F\xE3\x80\x82"),
                     40)},
      {"emoji", repeat(QStringLiteral("fun ") + emoji + family + QStringLiteral(" "), 40)},
      {"long words",
       repeat(QStringLiteral("Supercalifragilisticexpialidocious") + repeat(QStringLiteral("x"), 90) + " ", 8)},
      {"one long word", repeat(QStringLiteral("abcdefghij"), 150)},
      {"newlines", repeat(QStringLiteral("short line\n\nanother one that goes on a little longer\n"), 10)},
      {"mixed", repeat(QStringLiteral("Hello ") + QString::fromUtf8("\xE4\xB8\x96\xE7\x95\x8C ") + emoji +
                           QStringLiteral("https://example.com/a/very/long/path/that/keeps/going\n"),
                       12)},
  };
  const QFontMetrics metrics(pixelFont(15, false));
  const QString suffix = QStringLiteral("...") + foundation::localized("More");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int width : {260, 420, 560, 900}) {
      SCOPED_TRACE(width);
      const int textWidth = width - 2 * SocialPostTableCellView::kSideInset - 16;
      // The height is far beyond what these texts need, so only the width shapes the measured
      // lines.
      const QRect bounds(0, 0, textWidth, 1 << 20);
      // A prefix has to stay strictly below the cut height, as a whole text does on the card. The
      // step back further down lets the text with its suffix reach the height exactly.
      const auto fits = [&](int length) {
        return metrics.boundingRect(bounds, Qt::TextWordWrap, c.text.left(length)).height() < postfeed::kTextCutHeight;
      };
      // Grows by one unit at a time and stops at the first prefix that does not fit. It is slow
      // but plain, which makes it fit to judge the quicker search by.
      int fitting = 0;
      while (fitting < c.text.size() && fits(fitting + 1)) ++fitting;
      int kept = std::max(0, fitting - static_cast<int>(suffix.size()));
      // Grapheme boundaries are stricter than surrogate pairs: the family emoji is several emoji
      // held together by joiners and may only be kept or dropped as a whole.
      QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, c.text);
      finder.setPosition(kept);
      if (kept > 0 && !finder.isAtBoundary())
        kept = static_cast<int>(std::max<qsizetype>(0, finder.toPreviousBoundary()));
      // Taking off as many units as the suffix has does not make room for it when the units
      // dropped are narrower. So whole characters are dropped until the text and suffix fit, with
      // 0 as the floor, since toPreviousBoundary gives -1 at the start.
      while (kept > 0 &&
             std::ceil(postCardCutDocument(c.text.left(kept), textWidth)->size().height()) > postfeed::kTextCutHeight) {
        finder.setPosition(kept);
        kept = static_cast<int>(std::max<qsizetype>(0, finder.toPreviousBoundary()));
      }
      const auto card = cardOf(feedPost(7, c.text));
      ASSERT_TRUE(card->isCut(width));
      EXPECT_EQ(card->shownText(width), c.text.left(kept) + suffix);
      // Any starting guess gives the same cut.
      const int oneLayout = postfeed::keptLengthBeforeMore(
          c.text, static_cast<int>(suffix.size()), fits,
          postfeed::cutGuess(c.text, pixelFont(15, false), textWidth, postfeed::kTextCutHeight));
      // A guess of 1 is far too short for these texts, and the last call leaves the guess out.
      // Both have to reach the same cut, so a guess may change how much is measured but not the
      // result.
      EXPECT_EQ(postfeed::keptLengthBeforeMore(c.text, static_cast<int>(suffix.size()), fits, 1), oneLayout);
      EXPECT_EQ(postfeed::keptLengthBeforeMore(c.text, static_cast<int>(suffix.size()), fits), oneLayout);
    }
  }
}

TEST(PostFeedCellTest, FilesSplitIntoTilesAndChips) {
  const auto card = cardOf(feedPost(3, "files",
                                    QJsonArray{fileJson("a.jpg", "obj1", 7), fileJson("clip.mp4", "obj2", 7, "th2"),
                                               fileJson("report.pdf", "obj3", 7)}));
  // A video counts as a tile beside the photo, and the PDF becomes the only chip. The sizes are
  // asserted first because the checks after them index into the lists.
  ASSERT_EQ(card->photoFilesArray().size(), 2);
  EXPECT_TRUE(card->photoFilesArray().at(1)->isVideoFile());
  ASSERT_EQ(card->otherFilesArray().size(), 1);
  EXPECT_EQ(card->otherFilesArray().first()->fileName, "report.pdf");
  EXPECT_EQ(card->gridHeight(), 288);
  EXPECT_EQ(card->fileRowHeight(), 116);
  const auto plain = cardOf(feedPost(4, "none"));
  EXPECT_EQ(plain->gridHeight(), 0);
  EXPECT_EQ(plain->fileRowHeight(), 0);
  // Both posts have one short line of text, so the text areas are equally high and cancel out. The
  // difference is just the grid and the file row, 288 + 116 = 404.
  EXPECT_EQ(card->heightForWidth(560) - plain->heightForWidth(560), 288 + 116);
}

TEST(PostFeedCellTest, LinksAreAddressesWrittenWithTheirSchemeAndOnlyWebAndMailOpen) {
  EXPECT_EQ(anchorsOf("see https://example.com/a now"), QStringList{"https://example.com/a"});
  EXPECT_TRUE(anchorsOf("see www.example.com/b or example.com/c").isEmpty());
  EXPECT_EQ(anchorsOf("mail mailto:ann@example.com"), QStringList{"mailto:ann@example.com"});
  EXPECT_TRUE(anchorsOf("javascript:alert(1) file:///etc/passwd").isEmpty());

  QList<QUrl> opened;
  // The opener is replaced so that the test starts no browser or mail program and can see which
  // addresses would have been opened.
  links::setLinkOpenerForTesting([&](const QUrl& url) { opened.append(url); });
  for (const char* address : {"https://example.com/a", "mailto:ann@example.com", "javascript:alert(1)",
                              "file:///etc/passwd", "smb://host/share"})
    links::openLink(QUrl(QLatin1String(address)));
  // The opener holds a reference to the local list, so it has to be taken out before the test
  // ends.
  links::setLinkOpenerForTesting({});
  EXPECT_EQ(opened, (QList<QUrl>{QUrl("https://example.com/a"), QUrl("mailto:ann@example.com")}));
}

TEST(PostFeedCellTest, LikeWithoutAFeedModelGoesToTheHost) {
  // Records the state each click asks for, so the order of liking and unliking can be checked, not
  // just the number of calls.
  struct Host : SocialPostTableCellDelegate {
    QList<bool> states;
    void likeByCellView(SocialPostTableCellView&, bool isLiked) override { states.append(isLiked); }
  } host;
  const auto card = cardOf(feedPost(5, "like me"));
  card->cellDelegate = &host;
  // The card turns its own state round before it tells the host: the first click sends true, the
  // second false, and the card ends as not liked. No feed model is needed for that.
  card->click(SocialPostTableCellView::Hit::Like, -1);
  card->click(SocialPostTableCellView::Hit::Like, -1);
  EXPECT_EQ(host.states, (QList<bool>{true, false}));
  EXPECT_FALSE(card->bIsLiked);
}

}  // namespace
