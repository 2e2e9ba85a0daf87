/*
 * Turns a small set of HTML elements into styled text runs, and cuts such runs to a length.
 * parseHtml() walks a bounded start of the source from front to back: TagReader recognises each
 * tag, and Builder keeps count of the open elements and appends text in the style they give at
 * that moment. Unknown tags vanish while their text stays, but containers such as script are
 * skipped with their content. Reading stops early once a limit is reached, which the caller learns
 * through leftOut. isHtmlAllowed() is a separate test that parseHtml() does not make itself.
 */
#include "ui/cells/HtmlText.h"

#include <QFontDatabase>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "core/database/records/MessageProtocol.h"
#include "core/foundation/TextCut.h"
#include "core/rooms/Contact.h"

namespace htmltext {
namespace {

constexpr int kParseModeHtml = 1;
// A received text is read into at most this much (beside the text units of ReadLimits): runs,
// elements open at once (the deeper ones count as unknown tags) and list levels indented.
constexpr qsizetype kMaxRuns = 1 << 13;
constexpr int kMaxDepth = 32;
constexpr int kMaxIndentedLevels = 8;

// Filled by TagReader::read(). A failed read can leave it half filled, so parseHtml() makes a new
// one for each "<".
struct Tag {
  QString name;  // lower case, without "/"
  bool closing = false;
  bool selfClosing = false;
  QHash<QString, QString> attributes;  // lower-case names
};

// Containers whose content is never text for the reader.
const QSet<QString>& droppedContainers() {
  static const QSet<QString> s{"script", "style", "head",     "title",    "iframe",   "object", "embed",
                               "svg",    "math",  "template", "noscript", "textarea", "select"};
  return s;
}

// Takes what stands between "&" and ";", so "#x41" and "#65" both give "A". A null answer means no
// known reference, and decodeEntities() then keeps the characters as they are.
QString decodeEntity(const QString& name) {
  static const QHash<QString, QString> named{{"amp", "&"},   {"lt", "<"},   {"gt", ">"},
                                             {"quot", "\""}, {"apos", "'"}, {"nbsp", QString(QChar(0xA0))}};
  if (name.startsWith(QLatin1Char('#'))) {
    bool ok = false;
    const uint code = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'))
                          ? name.mid(2).toUInt(&ok, 16)
                          : name.mid(1).toUInt(&ok, 10);
    // Zero, numbers beyond Unicode and single surrogates have no character to stand for; a lone
    // surrogate would also leave the string malformed.
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
  }
  return named.value(name);
}

// Decodes in one pass and never looks at its own output again: "&amp;lt;" becomes "&lt;", not "<".
QString decodeEntities(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    if (text.at(i) == QLatin1Char('&')) {
      // A reference is short: the ";" is looked for only that far, not to the end of the text.
      int semi = -1;
      // Up to nine characters fit before the ";", enough for the highest code point, "#x10FFFF".
      for (int k = i + 1; k < text.size() && k - i <= 10 && semi < 0; ++k)
        if (text.at(k) == QLatin1Char(';')) semi = k;
      if (semi > i) {
        const QString decoded = decodeEntity(text.mid(i + 1, semi - i - 1));
        if (!decoded.isNull()) {
          out += decoded;
          i = semi;
          continue;
        }
      }
    }
    out += text.at(i);
  }
  return out;
}

// Reads tags. A read that meets the end of the text before the tag's ">" fails (kRunsToTheEnd),
// and the "<" is text. Reads from later "<"s may come to the same place in the same state;
// every (place, state) of a failed read is marked, so a later read stops there: the whole text
// costs one pass per state, however many "<" never close.
class TagReader {
 public:
  explicit TagReader(QStringView text) : text_(text), failed_(size_t(text.size()), 0) {}

  static constexpr int kNotATag = -1;
  static constexpr int kRunsToTheEnd = -2;

  // Reads the tag starting at text[i] == '<'; answers the index after it, kNotATag when no name
  // follows the "<", kRunsToTheEnd when the text ends before the tag does.
  int read(int i, Tag& tag) {
    const int n = int(text_.size());
    int j = i + 1;
    if (j < n && text_.at(j) == QLatin1Char('/')) {
      tag.closing = true;
      ++j;
    }
    const int nameStart = j;
    while (j < n && (text_.at(j).isLetterOrNumber() || text_.at(j) == QLatin1Char('-'))) ++j;
    if (j == nameStart) return kNotATag;
    tag.name = text_.mid(nameStart, j - nameStart).toString().toLower();
    trail_.clear();
    State state = Between;
    int start = 0;
    QString attrName;
    auto addAttribute = [&](int end) {
      // insert() replaces, so of a repeated attribute the last value counts.
      tag.attributes.insert(attrName, decodeEntities(text_.mid(start, end - start).toString()));
    };
    for (; j < n; ++j) {
      if (failed_[size_t(j)] & state) return fail();
      // The trail becomes marks only in fail(); a read that finds its ">" leaves failed_
      // unchanged.
      trail_.push_back({j, state});
      const QChar c = text_.at(j);
      switch (state) {
        case Between:
          if (c.isSpace() || c == QLatin1Char('=')) break;
          if (c == QLatin1Char('>')) return j + 1;
          if (c == QLatin1Char('/')) {
            tag.selfClosing = true;
            break;
          }
          start = j;
          state = Name;
          break;
        case Name:
          if (c.isSpace() || c == QLatin1Char('=') || c == QLatin1Char('>') || c == QLatin1Char('/')) {
            attrName = text_.mid(start, j - start).toString().toLower();
            state = AfterName;
            // Stepping back makes the loop's ++j land on this character again, so that the next
            // state decides what it means. The other "--j" steps below do the same.
            --j;  // the same character again, after the name
          }
          break;
        case AfterName:
          if (c.isSpace()) break;
          if (c == QLatin1Char('=')) {
            state = BeforeValue;
            break;
          }
          // A name without "=" is kept with a null value; the character that showed this may start
          // the next attribute or end the tag.
          tag.attributes.insert(attrName, QString());
          state = Between;
          --j;
          break;
        case BeforeValue:
          if (c.isSpace()) break;
          if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            state = c == QLatin1Char('"') ? DoubleQuoted : SingleQuoted;
            start = j + 1;
            break;
          }
          // For "<a href=>" the ">" goes on to Unquoted, which ends an empty value there, and
          // Between then ends the tag.
          start = j;
          state = Unquoted;
          --j;
          break;
        case Unquoted:
          // A "/" does not end an unquoted value: "<a href=x/>" gives "x/" and is not
          // self-closing.
          if (c.isSpace() || c == QLatin1Char('>')) {
            addAttribute(j);
            state = Between;
            --j;
          }
          break;
        case DoubleQuoted:
        case SingleQuoted:
          if (c == QLatin1Char(state == DoubleQuoted ? '"' : '\'')) {
            addAttribute(j);
            state = Between;
          }
          break;
      }
    }
    return fail();
  }

 private:
  // Each state is a bit of its own, so that one byte of failed_ can record several failed states
  // for the same place.
  enum State : quint8 {
    Between = 1,  // before an attribute, the ">" or a "/"
    Name = 2,
    AfterName = 4,
    BeforeValue = 8,
    Unquoted = 16,
    DoubleQuoted = 32,
    SingleQuoted = 64,
  };

  int fail() {
    for (const auto& [at, state] : trail_) failed_[size_t(at)] |= state;
    return kRunsToTheEnd;
  }

  QStringView text_;
  std::vector<quint8> failed_;
  std::vector<std::pair<int, State>> trail_;
};

// Answers the encoded address of an absolute http or https link, else a null string. "/page" is
// refused because it has no host.
QString safeHref(const QString& href) {
  const QUrl url(href.trimmed(), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return {};
  const QString scheme = url.scheme().toLower();
  if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) return {};
  return url.toString(QUrl::FullyEncoded);
}

// Receives text, start tags and end tags in source order, then one finish(), after which result is
// complete. Open styles are counters instead of a stack, so wrongly nested tags such as
// "<b><i></b></i>" still end properly.
class Builder {
 public:
  Builder(const QFont& baseFont, qsizetype maxTextUnits)
      : maxTextUnits_(maxTextUnits), fixedFont_(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {
    // QFont reports a pixel size of -1 when its size was set in points; then the point size is
    // copied.
    if (baseFont.pixelSize() > 0)
      fixedFont_.setPixelSize(baseFont.pixelSize());
    else
      fixedFont_.setPointSizeF(baseFont.pointSizeF());
  }
  RichText result;

  // Outside preformatted text, each stretch of white space becomes one space, also across calls:
  // "a <b> b</b>" gives "a " and "b", since the second space finds one already there.
  void text(const QString& raw) {
    if (pre_ > 0) {
      append(raw);
      return;
    }
    QString collapsed;
    for (QChar c : raw) {
      // isSpace() also holds for the no-break space, which must survive the collapsing.
      if (c.isSpace() && c != QChar(0xA0)) {
        const bool lineStart = collapsed.isEmpty() ? atLineStart() : collapsed.endsWith(QLatin1Char(' '));
        if (!lineStart) collapsed += QLatin1Char(' ');
      } else {
        collapsed += c;
      }
    }
    if (collapsed.isEmpty()) return;
    append(collapsed);
  }

  // Whether the text holds as much as it may; what follows is left out.
  bool full() const { return units_ >= maxTextUnits_ || result.runs.size() >= kMaxRuns; }
  // Whether text was dropped for the limits.
  bool leftOut() const { return leftOut_; }

  void open(const Tag& tag) {
    const QString& t = tag.name;
    if (isContainer(t)) {
      if (depth_ >= kMaxDepth) {
        // Remembering the refused element lets close() swallow its end tag, which would otherwise
        // end an outer element of the same name.
        ++skipped_[t];
        return;
      }
      ++depth_;
    }
    if (t == QStringLiteral("b") || t == QStringLiteral("strong"))
      ++bold_;
    else if (t == QStringLiteral("i") || t == QStringLiteral("em"))
      ++italic_;
    else if (t == QStringLiteral("u"))
      ++underline_;
    else if (t == QStringLiteral("s") || t == QStringLiteral("del"))
      ++strike_;
    else if (t == QStringLiteral("code"))
      ++code_;
    else if (t == QStringLiteral("a"))
      links_.append(safeHref(tag.attributes.value(QStringLiteral("href"))));
    else if (t == QStringLiteral("br"))
      lineBreak();
    else if (t == QStringLiteral("p"))
      paragraph();
    else if (t == QStringLiteral("pre")) {
      // The paragraph is ended while pre_ still has its old value, because paragraph() trims
      // trailing spaces only outside preformatted text.
      paragraph();
      ++pre_;
      ++code_;
    } else if (t == QStringLiteral("blockquote")) {
      paragraph();
      ++quote_;
    } else if (t == QStringLiteral("ul") || t == QStringLiteral("ol")) {
      paragraph();
      lists_.append({t == QStringLiteral("ol"), 0});
    } else if (t == QStringLiteral("li")) {
      paragraph();
      QString bullet = QStringLiteral("\u2022 ");
      if (!lists_.isEmpty() && lists_.last().ordered)
        bullet = QString::number(++lists_.last().counter) + QStringLiteral(". ");
      // An item in a third-level list is indented by 8 spaces. An item outside any list makes this
      // -1, which counts as no indent below.
      const qsizetype levels = std::min<qsizetype>(lists_.size() - 1, kMaxIndentedLevels);
      // The bullet ends in a space, so text() drops white space that follows the "<li>".
      append(QString(std::max<qsizetype>(levels, 0) * 4, QLatin1Char(' ')) + bullet);
    }
  }

  void close(const QString& t) {
    if (isContainer(t)) {
      // End tags go to the refused elements first, since those were opened last.
      if (auto it = skipped_.find(t); it != skipped_.end() && *it > 0) {
        --*it;
        return;
      }
      // A stray end tag must not lower the depth, or more elements than kMaxDepth could be open.
      // closes() reads the counters, so it has to run before they change below.
      if (closes(t)) --depth_;
    }
    // Stops at 0: after a stray "</b>" a count of -1 would make the next "<b>" have no effect.
    auto down = [](int& v) { v = v > 0 ? v - 1 : 0; };
    if (t == QStringLiteral("b") || t == QStringLiteral("strong"))
      down(bold_);
    else if (t == QStringLiteral("i") || t == QStringLiteral("em"))
      down(italic_);
    else if (t == QStringLiteral("u"))
      down(underline_);
    else if (t == QStringLiteral("s") || t == QStringLiteral("del"))
      down(strike_);
    else if (t == QStringLiteral("code"))
      down(code_);
    else if (t == QStringLiteral("a")) {
      if (!links_.isEmpty()) links_.removeLast();
    } else if (t == QStringLiteral("p") || t == QStringLiteral("li"))
      paragraph();
    else if (t == QStringLiteral("pre")) {
      down(pre_);
      down(code_);
      paragraph();
    } else if (t == QStringLiteral("blockquote")) {
      paragraph();
      down(quote_);
    } else if (t == QStringLiteral("ul") || t == QStringLiteral("ol")) {
      if (!lists_.isEmpty()) lists_.removeLast();
      paragraph();
    }
  }

  void finish() {
    // No empty paragraph at the end.
    while (!result.runs.isEmpty() && result.runs.last().paragraphBreak) result.runs.removeLast();
    for (auto& r : result.runs) {
      if (r.text.endsWith(QLatin1Char(' ')) && &r == &result.runs.last()) r.text.chop(1);
    }
  }

 private:
  struct ListState {
    bool ordered = false;
    // Raised before it is shown, so the first item reads "1. ".
    int counter = 0;
  };

  // The elements whose end changes how the text after it looks; they count towards the depth.
  static bool isContainer(const QString& t) {
    static const QSet<QString> s{"b",    "strong", "i",          "em",  "u",  "s", "del",
                                 "code", "a",      "blockquote", "pre", "ul", "ol"};
    return s.contains(t);
  }
  // Whether an end tag has an open element to end.
  bool closes(const QString& t) const {
    if (t == QStringLiteral("b") || t == QStringLiteral("strong")) return bold_ > 0;
    if (t == QStringLiteral("i") || t == QStringLiteral("em")) return italic_ > 0;
    if (t == QStringLiteral("u")) return underline_ > 0;
    if (t == QStringLiteral("s") || t == QStringLiteral("del")) return strike_ > 0;
    if (t == QStringLiteral("code")) return code_ > 0;
    if (t == QStringLiteral("a")) return !links_.isEmpty();
    if (t == QStringLiteral("pre")) return pre_ > 0;
    if (t == QStringLiteral("blockquote")) return quote_ > 0;
    return !lists_.isEmpty();  // ul, ol
  }

  // True after a space as well, as the caller wants to know whether another space would be
  // superfluous.
  bool atLineStart() const {
    if (result.runs.isEmpty()) return true;
    const RichTextRun& last = result.runs.last();
    return last.paragraphBreak || last.text.endsWith(QChar(QChar::LineSeparator)) ||
           last.text.endsWith(QLatin1Char(' '));
  }

  // Adds text in the style of the elements open now, so pending text must arrive before a tag
  // changes them. Sizes are UTF-16 units: with 8 of 10 used, a piece of 5 is cut to 2 and leftOut_
  // is set.
  void append(QString piece) {
    if (full()) {
      leftOut_ = true;
      return;
    }
    if (units_ + piece.size() > maxTextUnits_) {
      leftOut_ = true;
      piece.truncate(maxTextUnits_ - units_);
      // The cut may fall inside a surrogate pair; its first half is dropped.
      if (!piece.isEmpty() && piece.back().isHighSurrogate()) piece.chop(1);
    }
    units_ += piece.size();
    RichTextRun run;
    run.text = piece;
    run.bold = bold_ > 0;
    run.italic = italic_ > 0 || quote_ > 0;
    run.underline = underline_ > 0;
    run.strikeOut = strike_ > 0;
    // A refused address was stored as an empty string, so that link's text looks like ordinary
    // text.
    if (!links_.isEmpty() && !links_.last().isEmpty()) {
      run.link = links_.last();
      run.underline = true;
    }
    if (code_ > 0) run.font = fixedFont_;
    // Each quoted paragraph starts with its own bar, which takes no style from the text. It is
    // added after the cut to the limit, so units_ may end up to two above it; full() still holds
    // then.
    if (quote_ > 0 && atParagraphStart()) {
      RichTextRun bar;
      bar.text = QStringLiteral("\u258E ");
      units_ += bar.text.size();
      result.runs.append(bar);
    }
    RichTextRun* last = result.runs.isEmpty() ? nullptr : &result.runs.last();
    // Comments and unknown tags split the text into pieces; joining equal neighbours keeps these
    // from using up kMaxRuns.
    if (last && !last->paragraphBreak && !last->isAttachment() && sameStyle(*last, run)) {
      last->text += piece;
    } else {
      result.runs.append(run);
    }
  }

  bool atParagraphStart() const { return result.runs.isEmpty() || result.runs.last().paragraphBreak; }

  static bool sameStyle(const RichTextRun& a, const RichTextRun& b) {
    // Whether a font is set is enough to compare, because fixedFont_ is the only one append()
    // gives a run.
    return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.strikeOut == b.strikeOut &&
           a.link == b.link && a.font.has_value() == b.font.has_value();
  }

  void lineBreak() {
    if (full()) {
      leftOut_ = true;
      return;
    }
    ++units_;
    // A paragraph break is a run of its own and carries no text, so the line break needs a new run
    // after it.
    if (result.runs.isEmpty() || result.runs.last().paragraphBreak) {
      RichTextRun r;
      r.text = QString(QChar(QChar::LineSeparator));
      result.runs.append(r);
      return;
    }
    result.runs.last().text += QChar(QChar::LineSeparator);
  }

  // Asks for a paragraph end and adds at most one: "<p>a</p><p>b</p>" gives a, break, b, break,
  // and finish() removes the last. Nothing is added at the very start.
  void paragraph() {
    if (full() || result.runs.isEmpty() || result.runs.last().paragraphBreak) return;
    auto& last = result.runs.last();
    while (last.text.endsWith(QLatin1Char(' ')) && pre_ == 0) last.text.chop(1);
    RichTextRun br;
    br.paragraphBreak = true;
    result.runs.append(br);
  }

  int bold_ = 0, italic_ = 0, underline_ = 0, strike_ = 0, code_ = 0, pre_ = 0, quote_ = 0;
  int depth_ = 0;
  qsizetype maxTextUnits_ = 0;
  // UTF-16 units so far, with bullets, quote bars and line breaks but without paragraph breaks.
  qsizetype units_ = 0;
  bool leftOut_ = false;
  QHash<QString, int> skipped_;  // elements opened beyond the depth, by name, not yet ended
  QFont fixedFont_;
  // One entry for each open "<a>", null when its address was refused, so that every "</a>" removes
  // its own.
  QList<QString> links_;
  QList<ListState> lists_;
};

}  // namespace

RichText parseHtml(const QString& whole, const QFont& baseFont, const ReadLimits& limits, bool* leftOut) {
  // Only the start within the limit is ever looked at, by the tag reader and the searches for
  // ends alike, so a huge text costs no more than that start.
  QStringView html = QStringView(whole).left(std::max<qsizetype>(limits.sourceUnits, 0));
  // The limit must not leave half of a surrogate pair at the end.
  if (html.size() < whole.size() && !html.isEmpty() && html.back().isHighSurrogate()) html.chop(1);
  const bool cut = html.size() < whole.size();
  Builder b(baseFont, limits.textUnits);
  TagReader tags(html);
  const int n = int(html.size());
  int i = 0;
  QString pendingText;
  // Must run before each open() or close(), or the text collected so far would get the style of
  // what follows it.
  auto flush = [&] {
    if (!pendingText.isEmpty()) b.text(decodeEntities(pendingText));
    pendingText.clear();
  };
  while (i < n && !b.full()) {
    const QChar c = html.at(i);
    if (c != QLatin1Char('<')) {
      pendingText += c;
      ++i;
      continue;
    }
    if (html.mid(i).startsWith(u"<!--")) {
      flush();
      // The search starts behind the opening, so the dashes of "<!-->" do not end the comment. A
      // comment that never ends hides the rest.
      const int end = int(html.indexOf(u"-->", i + 4));
      i = end < 0 ? n : end + 3;
      continue;
    }
    if (i + 1 < n && (html.at(i + 1) == QLatin1Char('!') || html.at(i + 1) == QLatin1Char('?'))) {
      flush();
      const int end = int(html.indexOf(QLatin1Char('>'), i));
      i = end < 0 ? n : end + 1;
      continue;
    }
    Tag tag;
    const int after = tags.read(i, tag);
    // Leaving the loop here keeps i below n, which reports the text as shortened.
    if (after == TagReader::kRunsToTheEnd && cut) break;  // the tag may well end past the limit
    // Covers "1 < 2", where no name follows, and a tag that never ends in a text read whole.
    if (after < 0) {
      pendingText += c;  // a lone "<" is text
      ++i;
      continue;
    }
    flush();
    i = after;
    if (!tag.closing && droppedContainers().contains(tag.name)) {
      if (tag.selfClosing) continue;
      // Skip to the matching end tag, whatever it holds.
      const QString endTag = QStringLiteral("</") + tag.name;
      int end = int(html.indexOf(endTag, i, Qt::CaseInsensitive));
      if (end < 0) {
        // Without an end tag all that follows counts as content and is dropped.
        i = n;
        continue;
      }
      const int close = int(html.indexOf(QLatin1Char('>'), end));
      i = close < 0 ? n : close + 1;
      continue;
    }
    if (tag.closing) {
      b.close(tag.name);
    } else {
      b.open(tag);
      // "<b/>" is ended at once, otherwise everything after it would be bold.
      if (tag.selfClosing && tag.name != QStringLiteral("br")) b.close(tag.name);
    }
  }
  const bool stopped = i < n;
  if (cut && !stopped) {
    // A reference the limit ends in is left out, not shown as its first characters.
    const qsizetype amp = pendingText.lastIndexOf(QLatin1Char('&'));
    // A source cut to "a &am" is shown as "a ". An "&" more than ten units back is too far away to
    // start a reference.
    if (amp >= 0 && pendingText.size() - amp <= 10 && pendingText.indexOf(QLatin1Char(';'), amp) < 0)
      pendingText.truncate(amp);
  }
  flush();
  b.finish();
  // With a limit of 3 text units, "abc" is not reported, but "abcd" is, because append() had to
  // cut it.
  if (leftOut) *leftOut = stopped || b.leftOut() || cut;
  return b.result;
}

// Shortens the text in place and answers whether anything was removed. A negative maxRuns sets no
// limit on the runs.
bool cutText(RichText& text, int limit, qsizetype maxRuns) {
  bool cut = false;
  if (maxRuns >= 0 && text.runs.size() > maxRuns) {
    text.runs.erase(text.runs.begin() + maxRuns, text.runs.end());
    cut = true;
  }
  qsizetype used = 0;
  for (qsizetype i = 0; i < text.runs.size(); ++i) {
    RichTextRun& run = text.runs[i];
    // An attachment counts as one unit and is kept or dropped whole.
    const qsizetype units = run.isAttachment() ? 1 : run.text.size();
    if (used + units <= limit) {
      used += units;
      continue;
    }
    bool keep = false;
    if (!run.isAttachment()) {
      // With a limit of 5 and runs of 3 and 4 units, the second run has 2 left. If nothing of it
      // remains, the run itself goes too, along with all later ones.
      run.text = foundation::cutAtCharacterBoundary(run.text, int(limit - used));
      keep = !run.text.isEmpty();
    }
    text.runs.erase(text.runs.begin() + i + (keep ? 1 : 0), text.runs.end());
    return true;
  }
  return cut;
}

// The message must ask for HTML and its sender must be known, and be either a bot account or
// marked official; an unset mark counts as 0.
bool isHtmlAllowed(const MessageProtocol& record, const Contact* sender) {
  if (record.getParseMode() != kParseModeHtml || sender == nullptr) return false;
  return sender->isBotAccount() || sender->official.value_or(0) == 1;
}

}  // namespace htmltext
