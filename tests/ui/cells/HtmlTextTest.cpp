// HTML texts of bots and official accounts: the tag allow-list, what is dropped and what is
// kept, and who may send HTML at all.
#include <gtest/gtest.h>

#include <QFontDatabase>

#include "TestSupport.h"
#include "core/database/records/Chat.h"
#include "core/rooms/Contact.h"
#include "ui/cells/HtmlText.h"

namespace {

// Flattens a text so one string shows its structure: a run marked paragraphBreak becomes "|" and
// its own text is ignored, and a line separator (U+2028) inside a run becomes "/".
// "<p>one</p><p>two<br>three</p>" thus reads "one|two/three".
QString textOf(const RichText& t) {
  QString out;
  for (const auto& r : t.runs) out += r.paragraphBreak ? QStringLiteral("|") : r.text;
  return out.replace(QChar(QChar::LineSeparator), QLatin1Char('/'));
}

// Returns the first run that contains the text, or null. The match is by substring and order
// decides: "it" is also part of "site", but the italic run comes earlier. The pointer leads into
// t.runs, so the RichText must be a named object that outlives it, not a temporary.
const RichTextRun* runWith(const RichText& t, const QString& text) {
  for (const auto& r : t.runs)
    if (r.text.contains(text)) return &r;
  return nullptr;
}

TEST(HtmlTextTest, AllowedTagsStyleTheirRuns) {
  const RichText t = htmltext::parseHtml(
      "<b>bold</b> <i>it</i> <u>under</u> <s>gone</s> <strong>S</strong> <em>E</em> <del>D</del> "
      "<code>x=1</code> <a href=\"https://example.com/a\">site</a>");
  EXPECT_EQ(textOf(t), QStringLiteral("bold it under gone S E D x=1 site"));
  EXPECT_TRUE(runWith(t, "bold")->bold);
  EXPECT_TRUE(runWith(t, "it")->italic);
  EXPECT_TRUE(runWith(t, "under")->underline);
  EXPECT_TRUE(runWith(t, "gone")->strikeOut);
  EXPECT_TRUE(runWith(t, "S")->bold);
  EXPECT_TRUE(runWith(t, "D")->strikeOut);
  // Must stop the test when there is no font, because the next line dereferences the optional. A
  // code run carries its own fixed-width font, while the link run below leaves its font unset.
  ASSERT_TRUE(runWith(t, "x=1")->font.has_value());
  EXPECT_EQ(runWith(t, "x=1")->font->family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
  EXPECT_FALSE(runWith(t, "site")->font.has_value());
  EXPECT_EQ(runWith(t, "site")->link, QStringLiteral("https://example.com/a"));
  // The source has no <u> around the link: the underline comes from the link itself.
  EXPECT_TRUE(runWith(t, "site")->underline);
  EXPECT_TRUE(runWith(t, "bold")->link.isEmpty());
}

TEST(HtmlTextTest, BlocksBreaksAndListsBecomeParagraphs) {
  const RichText t = htmltext::parseHtml(
      "<p>one</p><p>two<br>three</p><ul><li>a</li><li>b</li></ul><ol><li>x</li><li>y</li></ol>"
      "<blockquote>q</blockquote><pre>  keep   spaces</pre>");
  // Neighbouring blocks are parted by one break, not by one for the end and another for the start.
  // List markers are part of the text: a bullet in <ul>, and a number counted from 1 in <ol>. A
  // quote gets a bar in front and italics, and <pre> keeps the runs of spaces that are collapsed
  // elsewhere.
  EXPECT_EQ(textOf(t), QStringLiteral("one|two/three|\u2022 a|\u2022 b|1. x|2. y|\u258E q|  keep   spaces"));
  EXPECT_TRUE(runWith(t, "q")->italic);
}

TEST(HtmlTextTest, DropsEverythingOutsideTheAllowList) {
  struct Case {
    QString html;
    QString text;
  };
  // Two kinds of dropping are told apart. script, style and iframe lose their content as well, so
  // "<iframe ...>inside</iframe>after" gives "after"; div, span and img lose only the tag, so
  // their surroundings join up ("pic" and "ture"). A "<" followed by a space is plain text, and
  // references are decoded in both bases: &#65; is A and &#x42; is B.
  const QList<Case> cases = {
      {"hi<script>alert('x')</script> there", "hi there"},
      {"a<style>body{background:url(https://t.example/x)}</style>b", "ab"},
      {"pic<img src=\"https://t.example/p.png\" onerror=\"alert(1)\">ture", "picture"},
      {"<div onclick=\"steal()\">text</div>", "text"},
      {"<span style=\"color:red\">red</span>", "red"},
      {"<iframe src=\"https://t.example\">inside</iframe>after", "after"},
      {"<!-- note -->visible", "visible"},
      {"1 &lt; 2 &amp;&amp; 3 &gt; 2 &quot;q&quot; &#65;&#x42;", "1 < 2 && 3 > 2 \"q\" AB"},
      {"a < b", "a < b"},
      {"  spaced    out  ", "spaced out"},
      {"<SCRIPT>x</SCRIPT>ok", "ok"},
  };
  for (const auto& c : cases) {
    const RichText t = htmltext::parseHtml(c.html);
    EXPECT_EQ(textOf(t), c.text) << c.html.toStdString();
    // The text alone would not show a link or an image taken over from a dropped tag, so the runs
    // are checked for both.
    for (const auto& r : t.runs) {
      EXPECT_TRUE(r.link.isEmpty()) << c.html.toStdString();
      EXPECT_FALSE(r.isAttachment()) << c.html.toStdString();
    }
  }
}

TEST(HtmlTextTest, LinksKeepOnlyWebAddresses) {
  struct Case {
    QString href;
    QString link;
  };
  // A refused address leaves an empty link and the label stays readable. The scheme is judged
  // after leading space and regardless of case, as " JavaScript:" shows. mailto is refused here
  // although links::openLink accepts it.
  const QList<Case> cases = {
      {"https://example.com/x", "https://example.com/x"},
      {"http://example.com", "http://example.com"},
      {"javascript:alert(1)", ""},
      {" JavaScript:alert(1)", ""},
      {"data:text/html;base64,PHNjcmlwdD4=", ""},
      {"file:///etc/passwd", ""},
      {"/relative/path", ""},
      {"mailto:a@example.com", ""},
  };
  for (const auto& c : cases) {
    const RichText t = htmltext::parseHtml("<a href=\"" + c.href + "\" onmouseover=\"x()\">label</a>");
    // Has to be an ASSERT: with the label present, runWith on the next line cannot return null.
    ASSERT_EQ(textOf(t), QStringLiteral("label")) << c.href.toStdString();
    EXPECT_EQ(runWith(t, "label")->link, c.link) << c.href.toStdString();
  }
}

// Texts built to make a reader do a lot of work: deep nesting and "<" that never close. Each is
// read into a bounded text, and a tag after an unclosed one still counts.
TEST(HtmlTextTest, DeepNestingAndUnclosedTagsAreReadInBoundedWork) {
  // 262,144 UTF-16 units. The helper below adds whole pieces until this is reached, so it may
  // overshoot by less than one piece: "<ul><li>x" has 9 units and is repeated 29,128 times, each
  // list inside the one before.
  const qsizetype size = 256 * 1024;
  auto repeated = [size](const QString& piece) {
    QString out;
    while (out.size() < size) out += piece;
    return out;
  };
  for (const QString& piece : {QStringLiteral("<ul><li>x"), QStringLiteral("<ol><li><b><blockquote>y")}) {
    const RichText t = htmltext::parseHtml(repeated(piece));
    const QString text = t.plainText();
    EXPECT_LE(text.size(), 70000) << piece.toStdString();
    EXPECT_LE(t.runs.size(), 10000) << piece.toStdString();
    // Counts the leading spaces of each run to find the deepest list indent. If the indent grew
    // with every level, thousands of nested items would make the text grow with the square of the
    // depth, so it has to stop growing at some level.
    qsizetype widestIndent = 0;
    for (const auto& r : t.runs) {
      qsizetype spaces = 0;
      while (spaces < r.text.size() && r.text.at(spaces) == QLatin1Char(' ')) ++spaces;
      widestIndent = std::max(widestIndent, spaces);
    }
    EXPECT_LE(widestIndent, 40) << piece.toStdString();
    ASSERT_FALSE(t.runs.isEmpty());
    // The outermost item must still have its marker, a number or a bullet depending on the piece,
    // so limiting the depth does not cost the first levels their form.
    EXPECT_TRUE(t.runs.first().text.contains(QStringLiteral("1.")) || t.runs.first().text.contains(QChar(0x2022)));
  }
  // A "<" that never closes stays text, however many of them there are.
  for (const QString& piece : {QStringLiteral("<a"), QStringLiteral("<a x=\""), QStringLiteral("<a x='y\" "),
                               QStringLiteral("&amp"), QStringLiteral("<b x=a")}) {
    const QString html = repeated(piece);
    const QString text = htmltext::parseHtml(html).plainText();
    // Guards against the opposite error, where the unclosed pieces are swallowed and little or
    // nothing is left to read.
    EXPECT_GE(text.size(), 4096) << piece.toStdString();
    // The result may be cut short but must be an unchanged beginning of the source. That also
    // means "&amp" without its semicolon is not decoded.
    EXPECT_TRUE(html.startsWith(text)) << piece.toStdString();
  }
  // The quote after x= never closes, so the seven characters before <b> become text and reading
  // resumes right behind them. Were the rest of the input taken as the attribute's value, "bold"
  // would lose its style.
  const RichText after = htmltext::parseHtml(QStringLiteral("<a x=\"<b>bold</b> end"));
  EXPECT_EQ(textOf(after), QStringLiteral("<a x=\"bold end"));
  ASSERT_NE(runWith(after, "bold"), nullptr);
  EXPECT_TRUE(runWith(after, "bold")->bold);
  EXPECT_FALSE(runWith(after, "end")->bold);
}

// Only the start of the HTML within the read limit is looked at, whatever follows (a tag left
// open, a comment or container whose end lies beyond); the caller learns that some was left out.
TEST(HtmlTextTest, OnlyTheStartWithinTheReadLimitIsRead) {
  // Both limits count UTF-16 units: sourceUnits bounds the HTML that is read, tags included, and
  // textUnits the text that comes out of it. They are set far apart so that each case meets only
  // one of them.
  htmltext::ReadLimits limits;
  limits.sourceUnits = 1000;
  limits.textUnits = 100;
  struct Case {
    const char* name;
    QString html;
    QString text;  // what is read
    bool leftOut;
  };
  const QString tags = QStringLiteral("<b></b>").repeated(200);  // 1,400 units
  // The reference case is built to the unit: 141 times "<b></b>" is 987, and "abcdefgh" brings it
  // to 995, so the limit of 1000 falls five units into "&#x1F600;". Changing the limit or the
  // filler moves the cut out of the reference.
  const Case cases[] = {
      {"within the limits", QStringLiteral("<b>short</b> text"), QStringLiteral("short text"), false},
      {"text beyond the source limit", tags + QStringLiteral("tail"), QString(), true},
      // Cut inside a tag or a reference: neither is shown as text.
      {"a tag left open past the limit", QStringLiteral("ab<a href=\"") + QString(5000, QLatin1Char('x')),
       QStringLiteral("ab"), true},
      {"a reference cut by the limit", QStringLiteral("<b></b>").repeated(141) + QStringLiteral("abcdefgh&#x1F600;"),
       QStringLiteral("abcdefgh"), true},
      {"a comment ending past the limit", QStringLiteral("ab<!--") + tags + QStringLiteral("-->tail"),
       QStringLiteral("ab"), true},
      {"a script ending past the limit", QStringLiteral("ab<script>") + tags + QStringLiteral("</script>tail"),
       QStringLiteral("ab"), true},
      {"more text than the text limit", QString(500, QLatin1Char('t')), QString(100, QLatin1Char('t')), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of what is expected, so a call that never writes the flag fails in
    // either direction.
    bool leftOut = !c.leftOut;
    const RichText t = htmltext::parseHtml(c.html, QFont(), limits, &leftOut);
    EXPECT_EQ(t.plainText(), c.text);
    EXPECT_EQ(leftOut, c.leftOut);
  }
  // A limit that ends between the halves of a surrogate pair keeps neither.
  const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
  // One unit for "a" and two for the pair make 3, so the first pair just fits. With 2, below, the
  // limit falls inside it.
  limits.sourceUnits = 3;
  EXPECT_EQ(htmltext::parseHtml(QStringLiteral("a") + pair + pair, QFont(), limits).plainText(),
            QStringLiteral("a") + pair);
  limits.sourceUnits = 2;
  EXPECT_EQ(htmltext::parseHtml(QStringLiteral("a") + pair + pair, QFont(), limits).plainText(), QStringLiteral("a"));
}

TEST(HtmlTextTest, ACutKeepsAtMostTheRunsAskedFor) {
  // Each piece gives a bold run "a" and a plain run "b", so ten pieces make 20 runs of one unit
  // each.
  RichText t = htmltext::parseHtml(QStringLiteral("<b>a</b>b").repeated(10));
  ASSERT_EQ(t.runs.size(), 20);
  // cutText changes the text it is given, hence the copy. Exactly 20 runs with a limit of 20 is no
  // cut, and the answer is false.
  RichText same = t;
  EXPECT_FALSE(htmltext::cutText(same, 100, 20));
  EXPECT_EQ(same.runs.size(), 20);
  EXPECT_TRUE(htmltext::cutText(t, 100, 5));
  EXPECT_EQ(t.plainText(), QStringLiteral("ababa"));
  // Only five runs are left by now, so this time the text limit of 3 does the cutting.
  EXPECT_TRUE(htmltext::cutText(t, 3, 5));
  EXPECT_EQ(t.plainText(), QStringLiteral("aba"));
}

TEST(HtmlTextTest, ElementsBeyondTheDepthAreIgnoredAndTheirEndsToo) {
  // Start and end tags must stay paired even where the start was ignored. Otherwise a surplus </s>
  // could close an element that is still open, or a style could run on into "plain". Only italics
  // are expected of "deep", as its <b> stands inside all 50 <i>.
  const RichText t =
      htmltext::parseHtml(QString("<i>").repeated(50) + "<b>deep</b>" + QString("</i>").repeated(50) + "<u>" +
                          QString("<s>").repeated(40) + "x" + QString("</s>").repeated(40) + "</u>plain");
  EXPECT_EQ(textOf(t), QStringLiteral("deepxplain"));
  EXPECT_TRUE(runWith(t, "deep")->italic);
  EXPECT_TRUE(runWith(t, "x")->strikeOut);
  EXPECT_TRUE(runWith(t, "x")->underline);
  const RichTextRun* plain = runWith(t, "plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->italic || plain->bold || plain->underline || plain->strikeOut);
}

TEST(HtmlTextTest, OnlyBotsAndOfficialAccountsSendHtml) {
  Chat html;
  html.messageType = 0;
  html.setText(R"({"msg":"<b>hi</b>","parse_mode":"HTML"})");
  Chat plain;
  plain.messageType = 0;
  plain.setText(R"({"msg":"<b>hi</b>"})");

  // Only the account name is set, so it is the name that makes this contact a bot; the official
  // account is known by its flag instead.
  Contact bot;
  bot.accountName = QStringLiteral("@newsbot");
  Contact official;
  official.accountName = QStringLiteral("service");
  official.official = 1;
  Contact person;
  person.accountName = QStringLiteral("alice");

  // Both halves are needed: a sender who may use HTML, and a message whose parse_mode asks for it.
  // An unknown sender (null) is refused, and the same markup without parse_mode stays plain text
  // even from the bot.
  EXPECT_TRUE(htmltext::isHtmlAllowed(html, &bot));
  EXPECT_TRUE(htmltext::isHtmlAllowed(html, &official));
  EXPECT_FALSE(htmltext::isHtmlAllowed(html, &person));
  EXPECT_FALSE(htmltext::isHtmlAllowed(html, nullptr));
  EXPECT_FALSE(htmltext::isHtmlAllowed(plain, &bot));
}

}  // namespace
