/*
 * Works out what a text bubble shows and how large it is, and passes clicks on to the delegate.
 * textLayout() supplies the laid-out text from the shared layout cache, and textLabelSize()
 * measures that same layout, so size and painting agree. mediaViewDisplaySize() starts from the
 * text and adds the quote, forward header, location, action sheet or link preview. Sizes are kept
 * after the first request and dropped by clearCachedMediaViews(), so content that affects them has
 * to be set before measuring or be followed by a clear.
 */
#include "ui/cells/IMMessageTextItem.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/groups/GroupChat.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/cells/HtmlText.h"
#include "ui/cells/LinkRule.h"
#include "ui/cells/MessageLinks.h"
#include "ui/cells/PlainTextLayout.h"
#include "ui/cells/RichTextLayout.h"
#include "ui/cells/TextItemTexts.h"
#include "ui/cells/TextLayoutCache.h"
#include "ui/cells/TextMeasure.h"
#include "ui/cells/WholeTextViewer.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/TextLimit.h"

namespace {

const char kDefaultArrowImage[] = "icon_sign_forward";
// An HTML text's bubble reads at most this much of the HTML, into the message text limit and a
// few characters more (so the cut finds where a character ends), and lays out at most so many runs.
constexpr qsizetype kMostHtmlRead = qsizetype(1) << 18;
constexpr qsizetype kCutContext = 64;
constexpr qsizetype kMostShownRuns = 1000;
const char kDefaultTextColor[] = DNMR_HEX_MAIN_TEXT;

QFont quoteTitleFont() {
  return DefaultStyle::subFont12(QFont::Normal, false);
}
QFont quoteSubTitleFont() {
  return DefaultStyle::subFont12(QFont::Normal, true);
}
QFont headerFont() {
  return DefaultStyle::subFont12(QFont::Normal, false);
}

// The quote labels are borderless text fields without insets.
textmeasure::ContainerMetrics quoteField() {
  textmeasure::ContainerMetrics m;
  m.kind = textmeasure::ContainerMetrics::Kind::TextField;
  return m;
}

// Accepts a JSON number or a string that reads as one, so 52.5 and " 52.5 " give the same value.
// Anything else gives none, which callers treat as having no location.
std::optional<double> coordinate(const QJsonValue& v) {
  if (v.isDouble()) return v.toDouble();
  if (v.isString()) {
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (ok) return d;
  }
  return std::nullopt;
}

// The styled text with the addresses the link rule finds made links (underlined), splitting
// runs where an address starts or ends inside them. Runs that already are links stay as they are.
RichText withDetectedLinks(const RichText& in) {
  // Matches are positions in the whole plain text, while runs hold pieces of it. The offset tracks
  // where the current run starts, and an attachment counts as one character.
  const QString plain = in.plainText();
  const QList<links::LinkMatch> found = links::findLinks(plain);
  if (found.isEmpty()) return in;
  RichText out = in;
  out.runs.clear();
  int offset = 0;
  for (const RichTextRun& run : in.runs) {
    const int len = run.isAttachment() ? 1 : int(run.text.size());
    if (run.isAttachment() || run.paragraphBreak || !run.link.isEmpty() || len == 0) {
      out.runs.append(run);
      offset += len;
      continue;
    }
    int cursor = 0;
    for (const auto& m : found) {
      // Clips the match to this run. A match at 10 of length 20 against a 12-character run at
      // offset 4 gives 6 to 12; the next run, at offset 16, gets the rest from its position 0 up
      // to 14.
      const int s = std::max(m.start - offset, cursor);
      const int e = std::min(m.start + m.length - offset, len);
      if (e <= s) continue;
      if (s > cursor) {
        RichTextRun before = run;
        before.text = run.text.mid(cursor, s - cursor);
        out.runs.append(before);
      }
      RichTextRun link = run;
      link.text = run.text.mid(s, e - s);
      // Each piece of a split address carries the full URL, so clicking any part of it opens the
      // same target.
      link.link = m.url;
      link.underline = true;
      out.runs.append(link);
      // Moves past the linked part, so the text is emitted once even if matches overlap.
      cursor = e;
    }
    if (cursor < len) {
      RichTextRun rest = run;
      rest.text = run.text.mid(cursor);
      out.runs.append(rest);
    }
    offset += len;
  }
  return out;
}

}  // namespace

// Only HTML texts are prepared here, on the item's own copy of the model; a long plain text is cut
// on demand by shownText().
IMMessageTextItem::IMMessageTextItem(const IMMessageUIModel& model)
    : messageUIModel_(model.copy()), quoteBarColor_(StyleUtil::colorWithHex(QString::fromLatin1(kDefaultTextColor))) {
  // copy() does not carry the forwarded-from line; the item keeps its own header line anyway.
  if (messageUIModel_->isHTMLString) {
    // Like a plain text, the bubble lays out only the start of a long one, then "Show more". Only
    // as much of the HTML is read as that start needs, and the start keeps a bounded number of
    // styled runs: each run costs the layout a shaping of its own.
    htmltext::ReadLimits limits;
    limits.textUnits = foundation::kMessageTextLimit + kCutContext;
    limits.sourceUnits = kMostHtmlRead;
    bool leftOut = false;
    RichText styled = htmltext::parseHtml(messageUIModel_->text, textFont(), limits, &leftOut);
    // Either sign is enough to add the link: the cut shortened the styled text, or the reader
    // stopped before the end of the HTML.
    if (htmltext::cutText(styled, foundation::kMessageTextLimit, kMostShownRuns) || leftOut) {
      // Taken before the extra runs are added, so it counts message text only. A value of zero or
      // more also marks the text as cut for textIsCut().
      shownCut_ = int(styled.plainText().size());
      RichTextRun ellipsis;
      ellipsis.text = QStringLiteral("\u2026");
      RichTextRun lineEnd;
      lineEnd.paragraphBreak = true;
      RichTextRun more;
      more.text = foundation::localized(QString::fromUtf8(textitem::kShowMore));
      more.link = QString::fromLatin1(kShowMoreLink);
      more.underline = true;
      styled.runs << ellipsis << lineEnd << more;
    }
    // From here on, a set attrText is what sends measuring and layout down the styled path.
    messageUIModel_->attrText = std::make_shared<const RichText>(std::move(styled));
  }
}

// Cache keys contain this item's address. Entries left behind could be matched by a later item
// created at the same address.
IMMessageTextItem::~IMMessageTextItem() {
  TextLayoutCache::instance().removeOwner(this);
}

void IMMessageTextItem::setDelegate(IMMessageTextItemDelegate* delegate) {
  delegate_ = delegate;
  delegateObject_ = delegate ? delegate->delegateObject() : nullptr;
}

// Every call to the delegate goes through here: the interface pointer is returned only while the
// object behind it is set, so callers must test for null.
IMMessageTextItemDelegate* IMMessageTextItem::delegate() const {
  return delegateObject_ ? delegate_ : nullptr;
}

QString IMMessageTextItem::arrowImageName() const {
  return arrowImageName_.isEmpty() ? QString::fromLatin1(kDefaultArrowImage) : arrowImageName_;
}

// Takes only the size from the model's font, pixels before points; the family, and the size when
// neither is given, come from the application font. The weight follows edited(), so it affects
// measuring as well as painting.
QFont IMMessageTextItem::textFont() {
  QFont font = QGuiApplication::font();
  const QFont& given = messageUIModel_->textViewFont;
  if (given.pixelSize() > 0)
    font.setPixelSize(given.pixelSize());
  else if (given.pointSizeF() > 0)
    font.setPointSizeF(given.pointSizeF());
  font.setWeight(edited() == 1 ? QFont::Bold : QFont::Normal);
  return DefaultStyle::withEmojiFallback(font);
}

// The first answer is kept, so a later change to the record's value does not alter the font of
// this item.
int IMMessageTextItem::edited() {
  if (!edited_) {
    int value = 0;
    if (const auto* chat = dynamic_cast<const Chat*>(messageUIModel_->tag.get()))
      value = chat->edited.value_or(0);
    else if (const auto* group = dynamic_cast<const GroupChat*>(messageUIModel_->tag.get()))
      value = group->edited.value_or(0);
    edited_ = value;
  }
  return *edited_;
}

QSizeF IMMessageTextItem::textLabelSize() {
  // An empty size means not measured yet, which is how clearCachedMediaViews() asks for a new
  // measurement.
  if (textLabelSize_.isEmpty()) {
    const double width = getMaxWidth() - 30;
    if (messageUIModel_->attrText) {
      // Measured on the layout the row paints, as a plain text is.
      const std::shared_ptr<LaidOutText> laid = textLayout();
      const auto* styled = dynamic_cast<const RichTextLayout*>(laid.get());
      // If the layout is not of the expected class, the text is measured directly at the same
      // width and font.
      textLabelSize_ = styled ? textmeasure::attrTextViewMeasure(*styled, textmeasure::paintedTextView())
                              : textmeasure::attrTextViewMeasure(*messageUIModel_->attrText, textFont(), width,
                                                                 textmeasure::paintedTextView());
    } else {
      // Measured on the layout the row paints (kept in the layout cache), so the text is shaped once.
      const std::shared_ptr<LaidOutText> laid = textLayout();
      const auto* plain = dynamic_cast<const PlainTextLayout*>(laid.get());
      textLabelSize_ =
          plain ? textmeasure::textViewMeasure(*plain, messageUIModel_->text.isEmpty(), textmeasure::paintedTextView())
                : textmeasure::textViewMeasure(shownText(), textFont(), width, textmeasure::paintedTextView());
    }
  }
  return textLabelSize_;
}

// Gives none when any step is missing: the record, its payload, or an object under "quote".
std::optional<QJsonObject> IMMessageTextItem::recordQuote() const {
  const auto& tag = messageUIModel_->tag;
  if (!tag) return std::nullopt;
  const auto payload = tag->txtDict();
  if (!payload) return std::nullopt;
  const QJsonValue quote = payload->value(QStringLiteral("quote"));
  if (!quote.isObject()) return std::nullopt;
  return quote.toObject();
}

std::optional<QJsonObject> IMMessageTextItem::quoteInfo() {
  const auto& tag = messageUIModel_->tag;
  const std::optional<qint64> globalId = tag ? tag->getQuoteGlobalID() : std::nullopt;
  // Without a quoted id in the record, the stored value is returned as it is.
  if (!globalId) return quoteInfo_;
  auto* d = delegate();
  // Asked again on each call, so a quoted message that becomes available later replaces the
  // unavailable text. quoteName() and the subtitle measurement prefer the stored result.
  const std::shared_ptr<MessageProtocol> quoted = d ? d->getCacheChatByDelegate(*globalId) : nullptr;
  // Starts from the quote stored in the record, so fields not overwritten below survive.
  QJsonObject quote = recordQuote().value_or(QJsonObject());
  QString content;
  if (quoted) {
    quote.insert(QStringLiteral("display_name"), d->getDisplayNameByDelegate(quoted->sender));
    content = quoted->notDecoded() ? foundation::localized(QString::fromUtf8(textitem::kMsgMessageDecodeFail))
                                   : quoted->getMessageString();
  } else {
    // Both names are blanked because quoteName() falls back from one to the other. With no name,
    // mediaViewDisplaySize() leaves out the title line.
    quote.insert(QStringLiteral("display_name"), QString());
    quote.insert(QStringLiteral("account_name"), QString());
    content = foundation::localized(QString::fromUtf8(textitem::kMessageUnavailable));
  }
  // The quote bar shows two lines at most: a long quoted text is measured and drawn from its
  // start, cut before it goes into the object (each copy in or out of it converts all of it).
  quote.insert(QStringLiteral("content"), foundation::cutAtCharacterBoundary(content, foundation::kMessageTextLimit));
  // Stored for the name and size methods; setTextColor() also recolours the quote bar only once
  // this is set.
  quoteInfo_ = quote;
  return quoteInfo_;
}

QString IMMessageTextItem::quoteName() {
  const auto quote = quoteInfo_ ? quoteInfo_ : quoteInfo();
  if (!quote) return {};
  const QString display = quote->value(QStringLiteral("display_name")).toString();
  return display.isEmpty() ? quote->value(QStringLiteral("account_name")).toString() : display;
}

// The 12 points taken from the width here are added back by mediaViewDisplaySize(), which keeps
// the quote within the same panel width as the text.
QSizeF IMMessageTextItem::quoteTitleLabelSize() {
  if (quoteTitleLabelSize_.isEmpty()) {
    quoteTitleLabelSize_ =
        textmeasure::textFieldMeasure(quoteName(), quoteTitleFont(), getMaxWidth() - 30 - 12, quoteField());
  }
  return quoteTitleLabelSize_;
}

QSizeF IMMessageTextItem::quoteSubTitleLabelSize() {
  if (quoteSubTitleLabelSize_.isEmpty()) {
    const double width = getMaxWidth() - 30 - 12;
    const auto quote = quoteInfo_ ? quoteInfo_ : quoteInfo();
    const QString content = quote ? quote->value(QStringLiteral("content")).toString() : QString();
    QSizeF size = textmeasure::textFieldMeasure(content, quoteSubTitleFont(), width, quoteField());
    // A two-line sample in the same font gives the height limit. A one-line quote keeps its
    // smaller height; a longer one is held at two lines.
    const QSizeF twoLines =
        textmeasure::textFieldMeasure(QStringLiteral("ALKWy \n ALKWy"), quoteSubTitleFont(), width, quoteField());
    size.setHeight(std::min(size.height(), twoLines.height()));
    quoteSubTitleLabelSize_ = size;
  }
  return quoteSubTitleLabelSize_;
}

double IMMessageTextItem::getForwardStringNeedWidth() {
  if (!forwardDisplayString) return 0;
  const double limit = getMaxWidth() - 30;
  const QSizeF size = RichTextLayout::measure(*forwardDisplayString, headerFont(), 0);
  // With a maximum width of 400 the limit is 370, so a header of 500 counts as 370 and one of 200
  // stays 200.
  return std::min(size.width(), limit);
}

// Created on first request and only if there is something to show. The info is handed over once,
// at creation; clicks come back through messageCellActionSheetView().
IMActionSheetView* IMMessageTextItem::actionSheetView() {
  if (!actionSheetView_ && !actionSheetInfo.isEmpty()) {
    actionSheetView_ = std::make_unique<IMActionSheetView>();
    actionSheetView_->delegate = this;
    actionSheetView_->setInfo(actionSheetInfo);
  }
  return actionSheetView_.get();
}

IMURLPreviewView* IMMessageTextItem::urlPreviewView() {
  if (!urlPreviewView_ && linkPreviewInfo) {
    urlPreviewView_ = std::make_unique<IMURLPreviewView>();
    // Takes the present colour; later changes reach an existing preview through setTextColor().
    urlPreviewView_->textColor = textColor_;
    urlPreviewView_->delegate = this;
    urlPreviewView_->setInfo(linkPreviewInfo);
  }
  return urlPreviewView_.get();
}

// Five decimals each, so 52.5 and 13.4 read "52.50000, 13.40000". If either value is missing the
// result is empty, and no width is reserved for it.
QString IMMessageTextItem::locationText() const {
  const auto lat = coordinate(locationInfo.value(QStringLiteral("latitude")));
  const auto lon = coordinate(locationInfo.value(QStringLiteral("longitude")));
  if (!lat || !lon) return {};
  return QStringLiteral("%1, %2").arg(QString::number(*lat, 'f', 5), QString::number(*lon, 'f', 5));
}

QString IMMessageTextItem::mapSnapshotKey() {
  const QJsonValue lat = locationInfo.value(QStringLiteral("latitude"));
  const QJsonValue lon = locationInfo.value(QStringLiteral("longitude"));
  if (!coordinate(lat) || !coordinate(lon)) return {};
  // String values go into the key as written and numbers with up to 15 significant digits. For
  // 52.5 and 13.4 at a maximum width of 400 the key is map_52.5_13.4_370x90, so another bubble
  // width means another entry.
  auto text = [](const QJsonValue& v) { return v.isString() ? v.toString() : QString::number(v.toDouble(), 'g', 15); };
  return QStringLiteral("map_%1_%2_%3x90").arg(text(lat), text(lon)).arg(int(getMaxWidth() - 30));
}

// Looks in the cache only; on a miss the picture held so far stays.
void IMMessageTextItem::loadMapImage() {
  const QString key = mapSnapshotKey();
  if (key.isEmpty()) return;
  const QImage cached = DNMRMediaFileManager::instance().imageFromCacheForKey(key);
  if (!cached.isNull()) mapImage_ = cached;
}

void IMMessageTextItem::setTextColor(const QColor& color) {
  // Compared before the base class call, while textColor_ still holds the previous colour. An
  // unchanged colour keeps the cached layouts.
  const bool changed = color != textColor_;
  IMMessageItem::setTextColor(color);
  quoteLabelColor_ = color;
  if (urlPreviewView_) urlPreviewView_->textColor = color;
  if (quoteInfo_) quoteBarColor_ = color;
  // Cached layouts carry the link colour.
  if (changed) TextLayoutCache::instance().removeOwner(this);
  Q_EMIT needsDisplay();
}

void IMMessageTextItem::setHightLight(bool value) {
  IMMessageItem::setHightLight(value);
  BubbleBackground& bubble = bubbleGradientView();
  // Highlighting replaces the bubble's colours with a single one; switching it off asks for the
  // regular colours again.
  bubble.colorArray = value ? QList<QColor>{getHightLightBubbleColor()} : getBubbleColorArray();
  Q_EMIT needsDisplay();
}

void IMMessageTextItem::resetTextView() {
  TextLayoutCache::instance().removeOwner(this);
}

void IMMessageTextItem::clearCachedMediaViews() {
  // Only sizes and layouts are dropped. The shown text, its cut position and the quote info stay,
  // and mediaViewDisplaySize() refreshes the quote itself.
  textLabelSize_ = {};
  quoteTitleLabelSize_ = {};
  quoteSubTitleLabelSize_ = {};
  mediaViewDisplaySize_ = {};
  resetTextView();
  // The new quote labels get their colour with the next setTextColor.
  quoteLabelColor_ = QColor();
  // The old view is parked instead of destroyed, so it outlives this call until another view takes
  // its place. The test keeps a second clear, with nothing to park, from dropping the parked one.
  if (cachedView_) retiredView_ = std::move(cachedView_);
}

// Quote, forward header and plain location exclude each other in that order, and an action sheet
// goes before a link preview. Each block adds to the height, while the width is the widest of
// them.
QSizeF IMMessageTextItem::mediaViewDisplaySize() {
  if (!mediaViewDisplaySize_.isEmpty()) return mediaViewDisplaySize_;
  const double panelWidth = getMaxWidth() - 30;
  QSizeF text = textLabelSize();
  double w = text.width();
  double h = text.height();
  const bool hasLocation = !locationInfo.isEmpty();
  // Called before the quote labels are measured, so that they use fresh info. With text 200 x 40,
  // a name 80 x 15 and a subtitle 150 x 30, the height is 40 + 15 + 30 + 4 = 89 and the width
  // max(200, 162) = 200, giving 216 x 105 after the final 16 points each way.
  if (quoteInfo()) {
    const QSizeF name = quoteTitleLabelSize();
    const QSizeF sub = quoteSubTitleLabelSize();
    const bool hasName = !quoteName().isEmpty();
    h += hasName ? name.height() + sub.height() + 4 : sub.height() + 4;
    w = std::max(w, std::max(hasName ? name.width() : 0.0, sub.width()) + 12);
  } else if (forwardDisplayString) {
    h += 25;
    w = std::max(w, getForwardStringNeedWidth() + 14);
    if (hasLocation) {
      h += 90;
      // No map picture is drawn, so the coordinates must fit the map area.
      const QString where = locationText();
      if (!where.isEmpty()) w = std::max(w, QFontMetricsF(headerFont()).horizontalAdvance(where) + 12 + 16);
    }
  } else if (hasLocation) {
    h += 90;
    w = std::max(w, 300.0);
  }
  if (!actionSheetInfo.isEmpty()) {
    h += IMActionSheetView::viewRequiredHeightWithInfo(actionSheetInfo, panelWidth);
    w = std::max(w, IMActionSheetView::viewRequiredWidthWithInfo(actionSheetInfo, panelWidth));
  } else if (linkPreviewInfo) {
    h += IMURLPreviewView::previewViewNeedHeight();
    w = std::max(w, IMURLPreviewView::previewViewNeedWidth(linkPreviewInfo.get(), panelWidth));
  }
  // A message that could not be decoded gets 20 points more width.
  const double lock = messageUIModel_->notDecoded() ? 20 : 0;
  mediaViewDisplaySize_ = QSizeF(w + lock + 16, h + 16);
  return mediaViewDisplaySize_;
}

std::shared_ptr<LaidOutText> IMMessageTextItem::textLayout() {
  const double width = getMaxWidth() - 30;
  const QFont font = textFont();
  // The first valid colour wins: the item's own, then the model's, then the default.
  const QColor color = textColor_.isValid() ? textColor_
                       : messageUIModel_->textColor.isValid()
                           ? messageUIModel_->textColor
                           : StyleUtil::colorWithHex(QString::fromLatin1(kDefaultTextColor));
  // The colour is not part of the key, which is why setTextColor() has to remove this item's
  // layouts when it changes.
  const auto key = TextLayoutCache::keyFor(this, width, font);
  return TextLayoutCache::instance().layout(key, [&]() -> std::shared_ptr<LaidOutText> {
    if (messageUIModel_->attrText) {
      return std::make_shared<RichTextLayout>(withDetectedLinks(*messageUIModel_->attrText), font, color, width);
    }
    // Has to come before shownCut_ is read, because the first call for a long plain text sets it.
    const QString& shown = shownText();
    QList<PlainTextLayout::Link> found;
    // Addresses are looked for in the message text only, so the added mark and label cannot become
    // part of one.
    const QString linked = shownCut_ < 0 ? shown : shown.left(shownCut_);
    for (const auto& m : links::findLinks(linked)) found.append({m.start, m.length, m.url});
    if (shownCut_ >= 0) {
      const QString label = foundation::localized(QString::fromUtf8(textitem::kShowMore));
      // The label is the last thing in the shown text. With a cut at 2000 and a 9-character label
      // the text has 2000 + 2 + 9 = 2011 characters, so the link starts at 2002.
      found.append({int(shown.size() - label.size()), int(label.size()), QString::fromLatin1(kShowMoreLink)});
    }
    return std::make_shared<PlainTextLayout>(shown, font, width, color, found, color);
  });
}

const QString& IMMessageTextItem::shownText() {
  if (!shownText_) {
    const QString& text = messageUIModel_->text;
    // A styled text was already cut by the constructor, so it is passed through whatever its
    // length.
    if (messageUIModel_->attrText || text.size() <= foundation::kMessageTextLimit) {
      shownText_ = text;
    } else {
      const QString start = foundation::cutAtCharacterBoundary(text, foundation::kMessageTextLimit);
      // Uses the real length of the start, which can differ from the limit because the cut
      // respects character boundaries.
      shownCut_ = int(start.size());
      // The link stands on a line of its own, after a mark that the text goes on.
      shownText_ = start + QStringLiteral("\u2026\n") + foundation::localized(QString::fromUtf8(textitem::kShowMore));
    }
  }
  return *shownText_;
}

bool IMMessageTextItem::textIsCut() {
  // Called for its effect: for a plain text, shownCut_ is only known after the shown text has been
  // made.
  shownText();
  return shownCut_ >= 0;
}

// Returns null when nothing was cut. For a styled text the HTML is parsed again without limits,
// since attrText holds only the shortened start.
QPlainTextEdit* IMMessageTextItem::showWholeText() {
  if (!textIsCut()) return nullptr;
  // A styled text opens as the text it reads as, without its tags.
  const QString whole =
      showsStyledText() ? htmltext::parseHtml(messageUIModel_->text).plainText() : messageUIModel_->text;
  return WholeTextViewer::open(whole, foundation::localized(QString::fromUtf8(textitem::kShowMore)));
}

void IMMessageTextItem::userRightClickTextViewWithSelectString(const QString& selected) {
  if (auto* d = delegate()) d->messageTextItem(this, selected);
}

void IMMessageTextItem::userLeftClickTextViewWithSelectString(const QString& selected) {
  if (auto* d = delegate()) d->messageTextItemDidLeftClickTextViewWithSelectString(this, selected);
}

bool IMMessageTextItem::textViewClickedOnLink(const QString& link) {
  // The "Show more" link is the item's own and opens the viewer here; the delegate never sees it.
  if (link == QLatin1String(kShowMoreLink)) {
    showWholeText();
    return true;
  }
  if (!link.isEmpty()) {
    if (auto* d = delegate()) d->messageTextItemDidClickURLFromTextView(this, link);
  }
  // Reports the click as handled even for an empty link or without a delegate.
  return true;
}

void IMMessageTextItem::messageCellActionSheetView(IMActionSheetView*, const QJsonObject& action) {
  if (auto* d = delegate()) d->messageTextItem(this, action);
}

void IMMessageTextItem::urlPreviewView(IMURLPreviewView*, const LinkPreviewInfoPtr& info) {
  if (auto* d = delegate()) d->messageTextItem(this, info);
}

void IMMessageTextItem::userClickLocation() {
  const auto lat = coordinate(locationInfo.value(QStringLiteral("latitude")));
  const auto lon = coordinate(locationInfo.value(QStringLiteral("longitude")));
  // Needs both coordinates; with only one the click does nothing.
  if (!lat || !lon) return;
  links::openLink(links::mapPageUrl(*lat, *lon));
}

// --- Text measurement ---

QSizeF IMMessageTextItem::sizeOfString(const QString& text, const QFont& font, double maxWidth,
                                       const QWidget* container) {
  // The widget decides how to measure: as a text field, as a text view, or, for any other kind,
  // not at all, which gives 0 x 0.
  const auto metrics = textmeasure::metricsOf(container);
  switch (metrics.kind) {
    case textmeasure::ContainerMetrics::Kind::TextField:
      return textmeasure::textFieldMeasure(text, font, maxWidth, metrics);
    case textmeasure::ContainerMetrics::Kind::TextView:
      return textmeasure::textViewMeasure(text, font, maxWidth, metrics);
    case textmeasure::ContainerMetrics::Kind::Other:
      break;
  }
  return {0, 0};
}

// The overloads for concrete widget types skip the test of the kind, since the argument's type
// already settles which measurement applies.
QSizeF IMMessageTextItem::sizeOfString(const QString& text, const QFont& font, double maxWidth,
                                       const QLineEdit* textField) {
  return textmeasure::textFieldMeasure(text, font, maxWidth, textmeasure::metricsOf(textField));
}

QSizeF IMMessageTextItem::sizeOfString(const QString& text, const QFont& font, double maxWidth,
                                       const QLabel* textField) {
  return textmeasure::textFieldMeasure(text, font, maxWidth, textmeasure::metricsOf(textField));
}

QSizeF IMMessageTextItem::sizeOfString(const QString& text, const QFont& font, double maxWidth,
                                       const QTextEdit* textView) {
  return textmeasure::textViewMeasure(text, font, maxWidth, textmeasure::metricsOf(textView));
}

QSizeF IMMessageTextItem::sizeOfString(const QString& text, const QFont& font, double maxWidth,
                                       const QPlainTextEdit* textView) {
  return textmeasure::textViewMeasure(text, font, maxWidth, textmeasure::metricsOf(textView));
}

QSizeF IMMessageTextItem::sizeOfAttrString(const RichText& text, const QFont& font, double maxWidth,
                                           const QWidget* container) {
  const auto metrics = textmeasure::metricsOf(container);
  // Styled text is measured for text views only; a text field gives 0 x 0 here, unlike in
  // sizeOfString().
  if (metrics.kind != textmeasure::ContainerMetrics::Kind::TextView) return {0, 0};
  return textmeasure::attrTextViewMeasure(text, font, maxWidth, metrics);
}

QSizeF IMMessageTextItem::sizeOfAttrString(const RichText& text, const QFont& font, double maxWidth,
                                           const QTextEdit* textView) {
  return textmeasure::attrTextViewMeasure(text, font, maxWidth, textmeasure::metricsOf(textView));
}

QSizeF IMMessageTextItem::sizeOfAttrString(const RichText& text, const QFont& font, double maxWidth,
                                           const QPlainTextEdit* textView) {
  return textmeasure::attrTextViewMeasure(text, font, maxWidth, textmeasure::metricsOf(textView));
}

double IMMessageTextItem::heightForTextView(QTextEdit* textView) {
  return textmeasure::heightForTextView(textView);
}

double IMMessageTextItem::heightForTextView(QPlainTextEdit* textView) {
  return textmeasure::heightForTextView(textView);
}
