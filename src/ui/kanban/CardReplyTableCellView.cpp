/*
 * Holds the state of one row, lays its text out with QTextLayout, and paints and hit-tests from
 * that layout. setReplyData and setupLogData clear the row, set reuseKey_, let showAuthor put the
 * name in topText_ and start the avatar, then add the time and the text. updateBubbleHeight turns
 * a row width into layout_ and contentViewH_, which the row height, painting and hit-testing read,
 * so it must run before them. Late avatars return through the main queue and are applied when the
 * cell is alive and its key still matches.
 */
#include "ui/kanban/CardReplyTableCellView.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/cells/LinkRule.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RoundAvatarPaint.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardCardViewTexts.h"

namespace {
constexpr int kAvatarLeft = 8;
const QString kYesterdayKey = QStringLiteral("date_yesterday");
const QString kTimeFormat = QStringLiteral("HH:mm");
const QString kTopFormat = QStringLiteral("%@ %@");

}  // namespace

// The cell is no QObject, so QPointer can't watch it. Closures hold a weak pointer to alive_
// instead and lock it before they touch the cell; the number inside has no meaning.
CardReplyTableCellView::CardReplyTableCellView() : alive_(std::make_shared<int>(0)) {}

CardReplyTableCellView::~CardReplyTableCellView() = default;

QFont CardReplyTableCellView::topFont() {
  return DefaultStyle::systemFont(kTopFontSize);
}

QFont CardReplyTableCellView::textFont() {
  return DefaultStyle::systemFont(kTextFontSize);
}

// width_ is kept, so the next item can be laid out as soon as it is set.
void CardReplyTableCellView::prepareForReuse() {
  avatar_ = QImage();
  reuseKey_.clear();
  replyData_.reset();
  clearLink();
  clearSelection();
}

// A day count of 0 gives the time alone, such as 14:05, and 1 puts the word for yesterday before
// it. Any other count, a negative one included, puts the short date there.
QString CardReplyTableCellView::commentTimeText(double time, const QDateTime& now) {
  const QDateTime date = QDateTime::fromSecsSinceEpoch(qint64(time));
  const QLocale locale = QLocale::system();
  const QString timeText = locale.toString(date.time(), kTimeFormat);
  const qint64 days = MiscUtil::daysBetweenDate(time, double(now.toSecsSinceEpoch()));
  if (days == 0) return timeText;
  const QString dateText =
      days == 1 ? foundation::localized(kYesterdayKey) : locale.toString(date.date(), QLocale::ShortFormat);
  return foundation::shownFormat(kTopFormat, dateText, timeText);
}

void CardReplyTableCellView::setReplyData(const CardReplyPtr& reply) {
  prepareForReuse();
  if (!reply) return;
  replyData_ = reply;
  // Must precede showAuthor, whose avatar request takes a copy of the key to compare when the
  // answer comes.
  reuseKey_ = reply->replyId ? QString::number(*reply->replyId) : QString();
  showAuthor(reply->isSelfReply, reply->contact);
  // Milliseconds are cut to whole seconds; a missing time counts as 0, the start of the epoch.
  const double time = double(reply->createTime.value_or(0) / 1000);
  // topText_ goes in as the bare name and comes out as name and time.
  topText_ = foundation::shownFormat(kTopFormat, topText_, commentTimeText(time, QDateTime::currentDateTime()));
  text_ = reply->payload;
  // Searches text_, so the text has to be set first.
  labelStyle();
  // labelStyle returns early for an empty text, and then this call is what replaces the former
  // item's layout.
  if (width_ > 0) updateBubbleHeight(width_);
}

// Unlike a comment, an entry gets no links marked, and replyData_ stays empty, so the menu offers
// no delete. A missing time is handed on as absent, not as 0.
void CardReplyTableCellView::setupLogData(const BoardActivityLogPtr& log, const QString& text) {
  prepareForReuse();
  if (!log) return;
  reuseKey_ = log->logId ? QString::number(*log->logId) : QString();
  showAuthor(log->isSelfLog, log->contact);
  const std::optional<double> time =
      log->createTime ? std::optional<double>(double(*log->createTime / 1000)) : std::nullopt;
  topText_ = foundation::shownFormat(kTopFormat, topText_, StyleUtil::getPostTimeStringByDate(time));
  text_ = text;
  if (width_ > 0) updateBubbleHeight(width_);
}

// Leaves the author's name in topText_ and starts the avatar.
void CardReplyTableCellView::showAuthor(bool isSelf, const ContactPtr& contact) {
  if (isSelf) {
    topText_ = LoginManager::instance().loginDisplayName();
    getSelfAvatar();
  } else {
    topText_ = contact ? contact->searchKey() : QString();
    getUserAvatar(contact);
  }
}

void CardReplyTableCellView::getSelfAvatar() {
  const LoginManager& login = LoginManager::instance();
  avatarColorKey_ = login.loginAccountName();
  initial_ = foundation::personInitials(login.loginDisplayName());
  const QString key = reuseKey_;
  std::weak_ptr<int> alive = alive_;
  // The answer is posted to the main queue before the cell is touched. The alive test runs there,
  // on the thread that uses the cell, so the cell can't go between the test and the call.
  filetransfer::AvatarLoader::instance().getLocalAvatarImageByPhotoKey(
      login.loginPhotoKey(), [this, alive, key](const QImage& image) {
        platform::DispatchQueue::main()->async([this, alive, key, image] {
          if (alive.lock()) applyAvatar(key, image);
        });
      });
}

void CardReplyTableCellView::getUserAvatar(const ContactPtr& contact) {
  if (!contact) return;
  const QImage loaded = contact->avatarImage();
  // A picture the contact already holds is used at once, with no request and no initials to
  // prepare.
  if (!loaded.isNull()) {
    avatar_ = loaded;
    return;
  }
  avatarColorKey_ = contact->accountName;
  initial_ = foundation::personInitials(contact->searchKey());
  const QString key = reuseKey_;
  std::weak_ptr<int> alive = alive_;
  filetransfer::AvatarLoader::instance().getLocalAvatarImageByPhotoKey(
      contact->photoKey, [this, alive, key](const QImage& image) {
        platform::DispatchQueue::main()->async([this, alive, key, image] {
          if (alive.lock()) applyAvatar(key, image);
        });
      });
}

void CardReplyTableCellView::applyAvatar(const QString& key, const QImage& image) {
  // A late answer for an item the row no longer shows is dropped.
  if (image.isNull() || key != reuseKey_) return;
  // Replaces the initials at the next paint, which the owner is asked for here.
  avatar_ = image;
  if (needsDisplay) needsDisplay();
}

// Keeps the matches whose address parses and whose range lies inside the text. In a text of 20, a
// match at 15 of length 5 is kept and one of length 6 is skipped. The new layout is needed because
// the underline and colour are part of its formats.
void CardReplyTableCellView::labelStyle() {
  links_.clear();
  if (text_.isEmpty()) return;
  for (const links::LinkMatch& match : links::findLinks(text_)) {
    const QUrl url(match.url);
    if (!url.isValid() || match.start < 0 || match.start + match.length > text_.size()) continue;
    links_.push_back({url, match.start, match.length});
  }
  if (width_ > 0) updateBubbleHeight(width_);
}

void CardReplyTableCellView::clearLink() {
  links_.clear();
}

// A row 300 wide leaves 300 - 56 = 244 for the text; narrower rows never go below 1. The layout is
// built anew each time, as text, links or width may have changed.
void CardReplyTableCellView::updateBubbleHeight(double rowWidth) {
  width_ = rowWidth;
  const double textWidth = std::max(1.0, rowWidth - kTextInset);
  layout_ = std::make_unique<QTextLayout>(text_, textFont());
  QTextOption option;
  // Lets a word longer than the line, such as a long address, break inside instead of running out
  // of the column.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout_->setTextOption(option);
  QList<QTextLayout::FormatRange> formats;
  for (const Link& link : links_) {
    QTextLayout::FormatRange range;
    range.start = link.start;
    range.length = link.length;
    range.format.setFontUnderline(true);
    range.format.setForeground(StyleUtil::colorWithHex(kanbancardview::kLabelColor));
    formats.append(range);
  }
  layout_->setFormats(formats);
  layout_->beginLayout();
  double y = 0;
  while (true) {
    QTextLine line = layout_->createLine();
    if (!line.isValid()) break;
    // The width decides how much text the line takes, so it is set before the height is read and
    // the next line is created.
    line.setLineWidth(textWidth);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout_->endLayout();
  // Rounded up so that the last line isn't cut: 40.3 becomes 41, and rowHeight is then 36 + 41 +
  // 12 = 89.
  contentViewH_ = int(std::ceil(y));
}

double CardReplyTableCellView::rowHeight() const {
  return kTextTop + std::max(contentViewH_, 0) + kBottomPadding;
}

// For a row 300 wide this starts at 52 and is 244 wide, which leaves 4 free at the right. Painting
// and hit-testing share it, so clicks match what is drawn.
QRectF CardReplyTableCellView::textRect() const {
  return QRectF(kTextInset - 4, kTextTop, std::max(1.0, width_ - kTextInset), contentViewH_);
}

// The painter is moved to the row's corner, so everything below uses the same row coordinates as
// hitTest.
void CardReplyTableCellView::paint(QPainter& painter, const QRectF& rect) const {
  painter.save();
  painter.translate(rect.topLeft());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(QRectF(0, 0, rect.width(), rect.height()),
                   StyleUtil::colorWithHex(kanbancardview::kBackgroundColor));
  const QRectF avatar(kAvatarLeft, kTopPadding, kAvatarSize, kAvatarSize);
  roundavatar::paint(&painter, avatar, avatar_, false, StyleUtil::getAvatarBGColorByAccountName(avatarColorKey_),
                     initial_, DefaultStyle::systemFont(kAvatarSize / 2));
  painter.setFont(topFont());
  painter.setPen(StyleUtil::colorWithHex(kanbancardview::kReplyTopColor));
  const QRectF top(textRect().left(), kTopPadding, textRect().width(), kTopLineHeight);
  painter.drawText(top, Qt::AlignLeft | Qt::AlignVCenter,
                   painter.fontMetrics().elidedText(topText_, Qt::ElideRight, int(top.width())));
  if (layout_) {
    painter.setPen(StyleUtil::colorWithHex(kanbancardview::kLabelColor));
    QList<QTextLayout::FormatRange> selection;
    // The selection is passed as an extra format at drawing time, so changing it needs a repaint
    // but no new layout.
    if (selEnd_ > selStart_) {
      QTextLayout::FormatRange range;
      range.start = selStart_;
      range.length = selEnd_ - selStart_;
      range.format.setBackground(palette::kanbanTextSelection());
      selection.append(range);
    }
    layout_->draw(&painter, textRect().topLeft(), selection);
  }
  painter.restore();
}

// xToCursor answers the nearest gap between characters, so a point on the right half of a
// character gives the position after it.
int CardReplyTableCellView::textPositionAt(const QPointF& point) const {
  if (!layout_ || !textRect().contains(point)) return -1;
  const QPointF local = point - textRect().topLeft();
  for (int i = 0; i < layout_->lineCount(); ++i) {
    const QTextLine line = layout_->lineAt(i);
    if (local.y() >= line.y() && local.y() < line.y() + line.height()) return line.xToCursor(local.x());
  }
  return -1;
}

CardReplyTableCellView::Hit CardReplyTableCellView::hitTest(const QPointF& point, QUrl* link) const {
  if (point.y() < 0 || point.y() >= rowHeight() || point.x() < 0 || point.x() >= width_) return Hit::None;
  const int position = textPositionAt(point);
  if (position < 0) return Hit::Row;
  // A position at a link's end is still on the link only when the point is left of that end.
  const QPointF local = point - textRect().topLeft();
  for (const Link& found : links_) {
    if (position < found.start || position > found.start + found.length) continue;
    // Takes the line of the link's last character when the position is its end. For a link over 10
    // to 30 whose second line starts at 25, position 30 looks up 29 and finds that line; left and
    // right are then measured from 25 to 30, the part of the link on that line.
    const QTextLine line = layout_->lineForTextPosition(std::min(position, found.start + found.length - 1));
    const double left = line.cursorToX(std::max(found.start, line.textStart()));
    const double right = line.cursorToX(std::min(found.start + found.length, line.textStart() + line.textLength()));
    if (local.x() >= left && local.x() < right) {
      if (link) *link = found.url;
      return Hit::Link;
    }
  }
  return Hit::Text;
}

// Takes the ends in either order and clamps them: 9 and 4 in a text of 6 become 4 to 6. selStart_
// is thus never above selEnd_.
void CardReplyTableCellView::setSelection(int start, int end) {
  selStart_ = std::clamp(std::min(start, end), 0, int(text_.size()));
  selEnd_ = std::clamp(std::max(start, end), 0, int(text_.size()));
}

QString CardReplyTableCellView::selectedText() const {
  return text_.mid(selStart_, selEnd_ - selStart_);
}

// The user's own comment can be deleted from a press anywhere, while copying needs a press on the
// text. The caller owns the menu, which may outlive the cell, hence the alive test before
// deleting.
std::unique_ptr<QMenu> CardReplyTableCellView::createMenuItems(const QPointF& point) {
  const bool own = replyData_ && replyData_->isSelfReply;
  const Hit hit = hitTest(point);
  const bool inText = hit == Hit::Text || hit == Hit::Link;
  if (!inText && !own) return nullptr;
  auto menu = std::make_unique<QMenu>();
  if (own) {
    QAction* remove = menu->addAction(foundation::localized(kanbancardview::kDelete));
    std::weak_ptr<int> alive = alive_;
    QObject::connect(remove, &QAction::triggered, [this, alive] {
      if (alive.lock()) deletePressed();
    });
  }
  if (inText) {
    const QString selected = selectedText();
    QAction* copy = menu->addAction(foundation::localized(kanbancardview::kCopy));
    // The text is stored in the action when the menu is made, so copying doesn't depend on what
    // the cell shows later.
    copy->setData(selected.isEmpty() ? text_ : selected);
    QObject::connect(copy, &QAction::triggered, [copy] { copyMessage(copy->data().toString()); });
  }
  return menu;
}

void CardReplyTableCellView::copyMessage(const QString& text) {
  if (text.isEmpty()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(text);
}

void CardReplyTableCellView::deletePressed() {
  if (delegate && replyData_) delegate->deletePressed(replyData_->replyId);
}
