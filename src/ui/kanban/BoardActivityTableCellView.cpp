/*
 * Fills, measures and paints one row of the activity list. setupData stores the entry, derives the
 * name line, letter and colour, and tells whether a picture should be requested; requestAvatar
 * sends the picture back with the row's key, and avatarArrived takes it only while that key still
 * matches. heightForWidth and paint share the text layout that layoutFor caches per width.
 * setupData has to run first, because requestAvatar reads the entry it stored.
 */
#include "ui/kanban/BoardActivityTableCellView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/AvatarInitials.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kSideMargin = 16;
constexpr int kTopMargin = 12;
constexpr int kBottomMargin = 12;
constexpr int kTextGap = 10;
constexpr int kLineGap = 4;
constexpr int kFontSize = 15;
constexpr int kLetterFontSize = 16;
constexpr int kRedDotSize = 8;

QFont rowFont() {
  return DefaultStyle::systemFont(kFontSize);
}

// 16 + 36 + 10 = 62 pixels from the row's left edge.
int textLeft() {
  return kSideMargin + BoardActivityTableCellView::kAvatarSize + kTextGap;
}

}  // namespace

BoardActivityTableCellView::Own BoardActivityTableCellView::own() {
  LoginManager& login = LoginManager::instance();
  return {login.loginAccountName(), login.loginDisplayName()};
}

// item.log must not be null. The own row always asks for a picture, a contact's row only when the
// contact has none at hand, and a row without a contact never.
bool BoardActivityTableCellView::setupData(const BoardActivityItem& item, const QDateTime& now, const Own& own) {
  item_ = item;
  const BoardActivityLog& log = *item.log;
  reuseKey_ = log.logId ? QString::number(*log.logId) : QString();
  redDot_ = log.isNewActivityLog;
  // Cleared first because only the contact branch sets a picture; a refilled row would otherwise
  // keep the last actor's.
  image_ = QImage();
  // No real width equals -1, so the new text is wrapped again even if the row's width stays the
  // same.
  laidOutWidth_ = -1;
  QString name;
  QString colorName;
  bool ask = false;
  if (log.isSelfLog) {
    name = own.displayName;
    colorName = own.accountName;
    ask = true;
  } else if (log.contact) {
    name = log.contact->searchKey();
    // A contact without any name yet shows the account name.
    if (name.isEmpty()) name = log.userName;
    colorName = log.contact->accountName;
    image_ = log.contact->avatarImage();
    ask = image_.isNull();
  } else {
    // No contact row (a name that is no account name): the name as sent, and its letter.
    name = log.userName;
    colorName = log.userName;
  }
  letter_ = foundation::personInitials(name);
  // In own and contact rows the colour follows the account name and the letter the shown name, so
  // a new display name leaves the colour alone.
  letterColor_ = StyleUtil::getAvatarBGColorByAccountName(colorName);
  const QString time = BoardActivityModel::timeText(log.createTime.value_or(0), now);
  nameLine_ = name.isEmpty() ? time : name + QLatin1Char(' ') + time;
  return ask;
}

void BoardActivityTableCellView::requestAvatar(std::function<void(const QString&, const QImage&)> done) const {
  // Copied now, since the row may be refilled before the answer comes; the answer must carry the
  // key it was asked under.
  const QString key = reuseKey_;
  // Cache hits may answer on a background queue: every answer moves to the GUI thread.
  auto deliver = [done = std::move(done), key](const QImage& image) {
    platform::DispatchQueue::main()->async([done, key, image] { done(key, image); });
  };
  // With neither the own flag nor a contact nothing is requested, and done never runs.
  if (item_.log->isSelfLog) {
    filetransfer::AvatarLoader::instance().getLoginAvatarImage(deliver);
  } else if (const ContactPtr contact = item_.log->contact) {
    filetransfer::AvatarLoader::instance().getLocalAvatarImageByPhotoKey(contact->photoKey, deliver);
  }
}

// True means the picture was taken and the row looks different; a null picture leaves the letter
// in place.
bool BoardActivityTableCellView::avatarArrived(const QString& reuseKey, const QImage& image) {
  if (image.isNull() || reuseKey != reuseKey_) return false;
  image_ = image;
  return true;
}

void BoardActivityTableCellView::layoutFor(int width) {
  if (width == laidOutWidth_ && textLayout_) return;
  laidOutWidth_ = width;
  // A row 300 wide leaves 300 - 62 - 16 = 222 for the text; one 100 wide would leave 22 and gets
  // 40.
  const int textWidth = std::max(40, width - textLeft() - kSideMargin);
  textLayout_ = std::make_shared<QTextLayout>(item_.text, rowFont());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  textLayout_->setTextOption(option);
  textLayout_->beginLayout();
  qreal y = 0;
  // Each line is set below the last, so y ends as the height of the whole wrapped text.
  for (QTextLine line = textLayout_->createLine(); line.isValid(); line = textLayout_->createLine()) {
    line.setLineWidth(textWidth);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  textLayout_->endLayout();
  const int nameHeight = QFontMetrics(rowFont()).height();
  const int content = nameHeight + kLineGap + int(std::ceil(y));
  // The avatar sets the least height: 12 + 36 + 12 = 60, however short the text.
  height_ = kTopMargin + std::max(content, kAvatarSize) + kBottomMargin;
}

int BoardActivityTableCellView::heightForWidth(int width) {
  layoutFor(width);
  return height_;
}

void BoardActivityTableCellView::paint(QPainter* painter, const QRect& rect) {
  layoutFor(rect.width());
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF avatar(rect.left() + kSideMargin, rect.top() + kTopMargin, kAvatarSize, kAvatarSize);
  QPainterPath circle;
  circle.addEllipse(avatar);
  if (!image_.isNull()) {
    // The inner save and restore keep the round clip to the picture; without them the name and
    // text would be clipped away too.
    painter->save();
    painter->setClipPath(circle);
    painter->drawImage(avatar, image_);
    painter->restore();
  } else {
    painter->fillPath(circle, letterColor_);
    painter->setPen(Qt::white);
    painter->setFont(DefaultStyle::systemFont(kLetterFontSize));
    painter->drawText(avatar, Qt::AlignCenter, letter_);
  }
  painter->setPen(QPen(Qt::white, 1));
  painter->setBrush(Qt::NoBrush);
  // The half-pixel inset keeps the one-pixel ring inside the avatar's square.
  painter->drawEllipse(avatar.adjusted(0.5, 0.5, -0.5, -0.5));

  const QFont font = rowFont();
  const QFontMetrics metrics(font);
  const int left = rect.left() + textLeft();
  // QRect::right() is left + width - 1: a row 300 wide at 0 gives 299 - 16 - 62 = 221.
  const int width = rect.right() - kSideMargin - left;
  painter->setFont(font);
  painter->setPen(palette::secondaryText());
  // With a dot the name gives up 8 + 8 pixels, here 221 to 205, so the two never overlap.
  const QRect nameRect(left, rect.top() + kTopMargin, width - (redDot_ ? kRedDotSize + 8 : 0), metrics.height());
  painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                    metrics.elidedText(nameLine_, Qt::ElideRight, std::max(0, nameRect.width())));
  if (redDot_) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette::badge());
    painter->drawEllipse(QRectF(rect.right() - kSideMargin - kRedDotSize, nameRect.center().y() - kRedDotSize / 2.0 + 1,
                                kRedDotSize, kRedDotSize));
  }
  painter->setPen(palette::mainText());
  // QRect::bottom() is the last row of pixels inside, so the 1 steps past it; the text then starts
  // where the height in layoutFor counted it.
  textLayout_->draw(painter, QPointF(left, nameRect.bottom() + 1 + kLineGap));
  painter->restore();
}
