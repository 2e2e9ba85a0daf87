/*
 * Measures card rows and prepares the cell that paints them. The static height functions work from
 * a card alone, while setupWithCard() stores the heights, texts, icons, title layout and chip
 * places that painting and hit-testing read later. Avatars and cover pictures may come in after
 * setup: their callbacks hold alive_ weakly and check that the cell still shows the same account
 * or cover before they store the image and call needsDisplay. Measuring and setup repeat the same
 * formulas, so a changed constant or condition has to change in both, or rows and their contents
 * stop fitting.
 */
#include "ui/kanban/CardCell.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLine>
#include <QWheelEvent>
#include <cmath>

#include "core/engine/DNMRIMSystem.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "ui/foundation/ImageExtensions.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/CardCellTexts.h"

namespace {
const QString kGreyColor = QStringLiteral(DNMR_HEX_SECONDARY_TEXT);
const QString kWhiteColor = QStringLiteral(DNMR_HEX_WHITE);
const QString kDateFormat = QStringLiteral("yyyy/MM/dd HH:mm");
constexpr double kTitleWidthLess = 64;  // not scaled
// Equals 14 outside and 14 inside the card on both sides, the same margins that tagStripRect()
// takes off.
constexpr double kTagWidthLess = 56;    // scaled

// Text layout shared by the height measure and the painted title: lines wrapped at the width.
int layoutLines(QTextLayout& layout, double width, int maxLines, double* height) {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  // QTextLayout accepts new lines only between beginLayout() and endLayout(), and a line has its
  // height only after setLineWidth(), so the position of the next line is summed up as the loop
  // goes.
  layout.beginLayout();
  double y = 0;
  int lines = 0;
  while (lines < maxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLeadingIncluded(true);
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y));
    y += line.height();
    ++lines;
  }
  layout.endLayout();
  *height = y;
  return lines;
}

// Empty text measures 0 instead of the height of one blank line. The width is held at 1 or more,
// and the result is rounded up so that the last line is not cut.
double measure(const QString& text, const QFont& font, double width, int maxLines) {
  if (text.isEmpty()) return 0;
  QTextLayout layout(text, font);
  double height = 0;
  layoutLines(layout, std::max(1.0, width), maxLines, &height);
  return std::ceil(height);
}

QFont fontOfSize(double size) {
  QFont font = QGuiApplication::font();
  // Whole pixels, so the small style's title is 17 × 0.6 = 10.2, giving 10, and its date 13 × 0.6
  // = 7.8, giving 8.
  font.setPixelSize(std::max(1, int(std::lround(size))));
  return font;
}

// What a due time gives: whether there is one, whether it is over, and the pill's text.
struct DueState {
  bool hasDate = false;
  bool overdue = false;
  QString text;
};

DueState dueState(std::optional<qint64> expire) {
  DueState state;
  const qint64 e = expire.value_or(0);
  // The due time is in milliseconds and the clock in seconds: 1700000000000 becomes 1700000000.
  // Values under 1000 come to second 0 and count as no date.
  const qint64 es = e / 1000;
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  state.hasDate = e >= 1000;
  state.overdue = state.hasDate && now > es;
  if (!state.hasDate) return state;
  const QString date = QDateTime::fromSecsSinceEpoch(es).toLocalTime().toString(kDateFormat);
  state.text = state.overdue ? foundation::localized(kanbancells::kOverdue) + QLatin1Char(' ') + date : date;
  return state;
}

bool hasCounters(const CardData& card) {
  return card.checklistCount.value_or(0) > 0 || !card.cardFiles.isEmpty();
}

// The due pill's clock, tinted and scaled once per look rather than once per card.
QImage clockIcon(bool overdue, bool smallType) {
  // One slot for each pair of overdue and small. A slot still null is tried again on the next
  // call.
  static QImage made[2][2];
  QImage& image = made[overdue][smallType];
  if (image.isNull()) {
    const double side = 16 * CardCell::scaleFor(smallType);
    const QImage clock =
        StyleUtil::getImageByName(kanbancells::kClockIcon, StyleUtil::colorWithHex(overdue ? kWhiteColor : kGreyColor));
    image = StyleUtil::imageResize(clock, QSizeF(side, side));
  }
  return image;
}
}  // namespace

// Handed out by reference, so a function assigned here replaces the fetch for all cells. The
// default looks the servicer up on each call and therefore follows a change of the signed-in
// account.
CardCell::CoverBytesFetch& CardCell::coverBytesFetch() {
  static CoverBytesFetch fetch = [](const QString& objectID, std::optional<qint64> creatorId,
                                    std::function<void(const std::optional<QByteArray>& data)> done) {
    const auto servicer = std::dynamic_pointer_cast<filetransfer::DNMRIMDownloadFileServicer>(
        DNMRIMSystem::defaultIMSystem().getDownloadFileServicerWithAccountName(
            LoginManager::instance().loginAccountName()));
    if (!servicer) return done(std::nullopt);
    servicer->cardFile_getFileData(objectID, creatorId, std::move(done));
  };
  return fetch;
}

CardCell::CardCell() : alive_(std::make_shared<int>(0)) {}

CardCell::~CardCell() = default;

QFont CardCell::titleFont(bool smallType) {
  return fontOfSize(17 * scaleFor(smallType));
}

QFont CardCell::dateFont(bool smallType) {
  return fontOfSize(13 * scaleFor(smallType));
}

double CardCell::calculateHeightWithTitle(const QString& text, const QFont& font, double width) {
  return measure(text, font, width, kMaxTitleLines);
}

double CardCell::calculateHeightWithContent(const QString& text, const QFont& font, double width) {
  return measure(text, font, width, kMaxContentLines);
}

// Counts the rows the labels wrap into. At scale 1, labels 100, 100 and 60 wide in 244 reach 108,
// 216 and then 284, which is too far, so there are two rows: 26 + 34 = 60, plus 8 of spacing gives
// 68.
double CardCell::tagStripHeight(const QList<BoardTagPtr>& tags, double availableWidth, double scale) {
  if (tags.isEmpty()) return 0;
  double x = 0;
  double h = kTagHeight * scale;
  for (const auto& tag : tags) {
    const double w = (tag ? BoardTagCollectionViewItem::getCellWidth(*tag, true) : 0) * scale;
    x += w + kTagSpacing * scale;
    if (x > availableWidth) {
      h += kTagHeight * scale + kTagSpacing * scale;
      x = w;
    }
  }
  return kTagSpacing * scale + h;
}

CardCell::HeightParts CardCell::heightParts(const CardData& card, double width, bool smallType) {
  const double s = scaleFor(smallType);
  const double w = std::ceil(width);
  HeightParts parts;
  // A part of height 0 is left out of the row. With no assignees, a date or counter row still gets
  // 8 below it in place of the avatar strip, and this 8 is not scaled.
  parts.date = card.expire.value_or(0) > 0 ? 26 * s : 0;
  parts.file = hasCounters(card) ? 26 * s : 0;
  if (!card.delegateContacts.isEmpty())
    parts.member = 38 * s;
  else if (parts.date > 0 || parts.file > 0)
    parts.member = 8;
  parts.tag = tagStripHeight(card.tags, w - kTagWidthLess * s, s);
  if (!card.coverObjectID.isEmpty() && card.coverObjectID != QLatin1String("0"))
    parts.cover = card.coverObjectID.size() < 3 ? kColorCoverHeight : kPictureCoverHeight;
  return parts;
}

double CardCell::rowHeight(const HeightParts& p, double titleHeight, bool smallType) {
  const double s = scaleFor(smallType);
  // The last 8 × scale is the gap below the card, which cardRect() takes off again. At normal size
  // a title 24 high with only a due date gives 14 + 24 + 14 + 26 + 8 + 8 = 94.
  return std::ceil(14 * s + titleHeight + 14 * s + p.date + p.file + p.member + p.tag + p.cover + 8 * s);
}

double CardCell::calculateCellHeightWithCard(const CardData& card, double width, bool smallType) {
  const double titleH =
      calculateHeightWithTitle(card.title, titleFont(smallType), std::floor(std::ceil(width) - kTitleWidthLess));
  return rowHeight(heightParts(card, width, smallType), titleH, smallType);
}

void CardCell::setupWithCard(const CardDataPtr& card, double width, bool smallType) {
  // Compared by object, not by id: setting up the same object again, after a resize for instance,
  // keeps the avatar strip where the user scrolled it.
  const bool sameCard = card_ && card && card_.get() == card.get();
  card_ = card;
  smallStyle_ = smallType;
  width_ = width;
  if (!sameCard) {
    memberOffset_ = 0;
    positionAxisX_ = positionAxisY_ = 0;
  }
  file1_ = Counter{};
  file2_ = Counter{};
  // The other fields keep the previous card's values here; paint() and hitTest() both stop at a
  // null card_, so those values are not shown.
  if (!card) return;
  const double s = scaleFor(smallType);

  const DueState due = dueState(card->expire);
  dateVisible_ = card->expire.value_or(0) > 0;
  overdue_ = due.overdue;
  dateText_ = due.text;
  clockImage_ = dateVisible_ ? clockIcon(overdue_, smallType) : QImage();

  // Written into the shared card, and before fileH_ is worked out below, because hasCounters()
  // reads the cached count and not the checklist itself.
  if (!card->checklistCount || !card->checklistFinishedCount) {
    qint64 total = 0;
    qint64 finished = 0;
    for (const auto& todo : card->checkList) {
      ++total;
      if (todo && todo->checked) ++finished;
    }
    card->checklistCount = total;
    card->checklistFinishedCount = finished;
  }
  const qint64 files = card->cardFiles.size();
  const qint64 total = card->checklistCount.value_or(0);
  const QString progress = QStringLiteral("%1/%2").arg(card->checklistFinishedCount.value_or(0)).arg(total);
  // The first slot is filled first. Two files and 1 of 3 items done give "2" and "1/3"; without
  // files, "1/3" moves into the first slot.
  if (files > 0) {
    file1_ = Counter{true, QString::number(files), kanbancells::kFileIcon};
    if (total > 0) file2_ = Counter{true, progress, kanbancells::kChecklistIcon};
  } else if (total > 0) {
    file1_ = Counter{true, progress, kanbancells::kChecklistIcon};
  }

  const int iconSide = int(std::lround(22 * s));
  file1Icon_ = file1_.visible ? StyleUtil::getPixmapByName(file1_.iconName, iconSide) : QPixmap();
  file2Icon_ = file2_.visible ? StyleUtil::getPixmapByName(file2_.iconName, iconSide) : QPixmap();

  // The painted title's layout gives its height: one layout per card, not a second to measure.
  layoutTitle();
  // Rounded up, and 0 for an empty title, just as measure() does it, so the painted title takes
  // the height the row was sized with.
  titleH_ = card->title.isEmpty() ? 0 : std::ceil(titleLayoutHeight_);
  dateH_ = dateVisible_ ? 26 * s : 0;
  fileH_ = hasCounters(*card) ? 26 * s : 0;
  memberH_ = !card->delegateContacts.isEmpty() ? 38 * s : (dateH_ > 0 || fileH_ > 0 ? 8 : 0);
  tagH_ = tagStripHeight(card->tags, width - kTagWidthLess * s, s);
  setupCover();
  layoutTags();

  // Avatars: at most six, each asked for once; a late answer lands only on the item that still
  // shows that account.
  const double size = smallType ? kSmallMemberSize : kNormalMemberSize;
  const int count = std::min<int>(card->delegateContacts.size(), kMaxMembers);
  // All items are replaced before the first request goes out, since an answer may come at once and
  // looks its item up by index.
  members_.assign(count, CardMemberViewItem{});
  for (int i = 0; i < count; ++i) {
    const ContactPtr& contact = card->delegateContacts.at(i);
    if (!members_[i].setupWithContact(contact, size)) continue;
    // The token dies with the cell, so a late answer tests it before touching the cell. The index
    // alone proves nothing after another setup, hence the account is passed along too.
    std::weak_ptr<int> alive = alive_;
    CardMemberViewItem::requestAvatar(contact, [this, alive, i, account = contact->accountName](const QImage& image) {
      if (alive.expired() || i >= int(members_.size())) return;
      if (members_[i].avatarArrived(account, image) && needsDisplay) needsDisplay();
    });
  }
  // A new width may leave less to scroll.
  const double stripWidth = width - 56 * s;
  memberOffset_ = std::clamp(memberOffset_, 0.0, std::max(0.0, memberContentWidth() - stripWidth));
}

void CardCell::layoutTitle() {
  const QFont font = titleFont(smallStyle_);
  const double lineWidth = std::max(1.0, std::floor(std::ceil(width_) - kTitleWidthLess));
  // Text, font size and width are all that the layout depends on, so an equal key allows the old
  // lines to be kept. The text is part of it because a card's title can change while the object
  // stays the same.
  const QString key = card_->title + QLatin1Char('\x1f') + QString::number(font.pixelSize()) + QLatin1Char('\x1f') +
                      QString::number(lineWidth);
  if (key == titleLayoutKey_) return;
  titleLayoutKey_ = key;
  titleLayout_.setText(card_->title);
  titleLayout_.setFont(font);
  titleLines_ = layoutLines(titleLayout_, lineWidth, kMaxTitleLines, &titleLayoutHeight_);
  titleElided_ = false;
  lastLineElided_.clear();
  if (titleLines_ == kMaxTitleLines) {
    const QTextLine last = titleLayout_.lineAt(titleLines_ - 1);
    const int end = last.textStart() + last.textLength();
    // Four full lines are not enough to elide; text must remain after the fourth.
    if (end < card_->title.size()) {
      titleElided_ = true;
      // Taken from the start of the last line to the end of the title, with line breaks turned
      // into spaces, so that the remaining text is elided as a single line.
      const QString rest = card_->title.mid(last.textStart()).simplified();
      lastLineElided_ = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, lineWidth);
    }
  }
}

void CardCell::layoutTags() {
  const double s = scaleFor(smallStyle_);
  tags_.clear();
  tagRects_.clear();
  const double available = width_ - kTagWidthLess * s;
  double x = 0;
  double y = 0;
  for (const auto& tag : card_->tags) {
    BoardTagCollectionViewItem chip;
    // A null label still adds an empty chip of width 0, because paintTags() uses one index for
    // both tags_ and tagRects_.
    if (tag) chip.setData(*tag);
    const double w = (tag ? BoardTagCollectionViewItem::getCellWidth(*tag, true) : 0) * s;
    double left = x;
    x += w + kTagSpacing * s;
    // x already includes the gap after the chip. At scale 1 with 244 available, chips of 100 and
    // 100 bring x to 216; a third of 60 would reach 284, so it starts a new row at y 34.
    if (x > available) {
      y += kTagHeight * s + kTagSpacing * s;
      left = 0;
      x = w + kTagSpacing * s;
    }
    tags_.push_back(chip);
    tagRects_.emplace_back(left, y, w, kTagHeight * s);
  }
}

void CardCell::setupCover() {
  coverColor_ = QColor();
  const QString reuseKey = QString::number(card_->cardId.value_or(0)) + QLatin1Char('/') + card_->coverObjectID;
  // The old picture goes as soon as the card or cover differs; otherwise a reused cell would show
  // another card's cover until the new one arrived.
  if (reuseKey != coverReuseKey_) coverImage_ = QImage();
  coverReuseKey_ = reuseKey;
  if (card_->coverObjectID.isEmpty() || card_->coverObjectID == QLatin1String("0")) {
    coverH_ = 0;
    return;
  }
  // Ids of one or two characters are palette numbers: "7" gives paletteColor(7). A short id that
  // is no number leaves the colour invalid and the band unpainted, at its full height of 52.
  if (card_->coverObjectID.size() < 3) {
    coverH_ = kColorCoverHeight;
    bool ok = false;
    const int n = card_->coverObjectID.toInt(&ok);
    if (ok) coverColor_ = BoardTagCollectionViewItem::paletteColor(n);
    return;
  }
  coverH_ = kPictureCoverHeight;
  if (!coverImage_.isNull()) return;  // the same cover, already shown
  // Only an image among the card's own attachments can serve as cover. With no match the band
  // keeps its height and stays without a picture.
  for (const auto& file : card_->cardFiles) {
    if (!file || !file->isImageFile() || file->objectID != card_->coverObjectID) continue;
    std::weak_ptr<int> alive = alive_;
    coverBytesFetch()(file->objectID, file->creatorId, [this, alive, reuseKey](const std::optional<QByteArray>& data) {
      if (!alive.expired()) coverBytesArrived(reuseKey, data);
    });
    break;
  }
}

void CardCell::coverBytesArrived(const QString& reuseKey, const std::optional<QByteArray>& data) {
  // The key is tested here to spare decoding an outdated picture, and again after decoding, as the
  // cell may have been given another card meanwhile.
  if (!data || data->isEmpty() || reuseKey != coverReuseKey_) return;
  // Decoded off the GUI thread at the band's size (aspect fill), then kept only while the cell
  // still shows that card's cover.
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  // The band in device pixels: a row 300 wide at normal size on a screen with ratio 2 gives (300 -
  // 28) × 2 by 170 × 2, or 544 by 340.
  const QSize target =
      (QSizeF(std::max(1.0, width_ - 28 * scaleFor(smallStyle_)), kPictureCoverHeight) * ratio).toSize();
  std::weak_ptr<int> alive = alive_;
  foundation::decodeToFillLater(*data, target, [this, alive, reuseKey](const QImage& image) {
    if (alive.expired() || image.isNull() || reuseKey != coverReuseKey_) return;
    coverImage_ = image;
    if (needsDisplay) needsDisplay();
  });
}

double CardCell::memberContentWidth() const {
  const int n = int(members_.size());
  if (n == 0) return 0;
  const double size = members_.front().size();
  // No spacing follows the last avatar: six of 30 take 180 + 25 = 205.
  return n * size + (n - 1) * kMemberSpacing;
}

CardCell::Wheel CardCell::scrollWheel(QWheelEvent* event, const QRect& rowRect) {
  const double dx = event->angleDelta().x();
  const double dy = event->angleDelta().y();
  positionAxisX_ = dx;
  positionAxisY_ = dy;
  // Equal amounts on both axes count as vertical, so a diagonal turn goes to the list.
  const bool sideways = std::abs(dx) > std::abs(dy);
  if (sideways && memberStripRect(rowRect).contains(event->position())) {
    const double overflow = memberContentWidth() - memberStripRect(rowRect).width();
    if (overflow > 0) {
      // A quarter of the angle delta in pixels: a delta of 120 moves the strip by 30. At either
      // end the offset stays put but the event is still used up, so the board does not start to
      // scroll under the strip.
      memberOffset_ = std::clamp(memberOffset_ - dx / 4, 0.0, overflow);
      return Wheel::ScrolledStrip;
    }
  }
  if (dx == 0 && dy == 0) return Wheel::Dropped;
  if (!sideways) return Wheel::PassToList;
  if (!didScrollHorizontally) return Wheel::Dropped;
  didScrollHorizontally(event);
  return Wheel::Sideways;
}

void CardCell::rightMouseDown(QMouseEvent* event) {
  if (didRightClick) didRightClick(event);
}
