#include "ui/contacts/add/OfficeAccountRecommendCell.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/MiscUtil.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kAvatarLeading = 16;
constexpr int kBadgeSize = 16;
constexpr int kGap = 10;
constexpr int kTrailing = 16;

// A function-local static is built on first use, so a provider can be registered from another
// file's static initialiser too.
OfficeAccountRecommendCell::AvatarImageProvider& provider() {
  static OfficeAccountRecommendCell::AvatarImageProvider registered;
  return registered;
}

QImage providedPicture(const QString& photoKey, OfficeAccountRecommendCell::AvatarArrived arrived) {
  // An empty std::function tests false, which is how setting an empty provider brings the avatar
  // loader back.
  if (const auto& custom = provider()) return custom(photoKey, std::move(arrived));
  return filetransfer::AvatarLoader::instance().rowAvatarImage(photoKey, std::move(arrived));
}

}  // namespace

OfficeAccountRecommendCell::OfficeAccountRecommendCell()
    : RowAvatarState(true), self_(std::make_shared<OfficeAccountRecommendCell*>(this)) {
  awakeFromNib();
}

OfficeAccountRecommendCell::~OfficeAccountRecommendCell() = default;

void OfficeAccountRecommendCell::setAvatarImageProvider(AvatarImageProvider avatarProvider) {
  provider() = std::move(avatarProvider);
}

void OfficeAccountRecommendCell::awakeFromNib() {
  badgeImageName_ = kDefaultBadge;
  initialsHidden_ = true;
}

// Clearing the key also cuts off pictures still on their way: their closures compare it with the
// old item's key and find no match.
void OfficeAccountRecommendCell::prepareForReuse() {
  badgeImageName_ = kDefaultBadge;
  reuseKey_.clear();
  nameText_.clear();
  avatarImage_ = QImage();
  avatarImageName_.clear();
  initialsHidden_ = true;
  initialsText_.clear();
}

QString OfficeAccountRecommendCell::groupInitials(const QString& groupName) {
  if (groupName.isEmpty()) return QStringLiteral("G");
  return MiscUtil::leadingCharacters(groupName, 2);
}

// The `late` closures capture a bare `this`, so they must pass through here. self_ is the sole
// strong reference and dies with the cell; after that weak.lock() is null and `late` is not run.
QImage OfficeAccountRecommendCell::request(const QString& photoKey, std::function<void(const QImage&)> late) {
  std::weak_ptr<OfficeAccountRecommendCell*> weak = self_;
  return providedPicture(photoKey, [weak, late = std::move(late)](const QImage& image) {
    if (weak.lock()) late(image);
  });
}

void OfficeAccountRecommendCell::setAccount(const ContactPtr& account) {
  if (!account) return;
  nameText_ = account->searchKey();
  initialsHidden_ = true;
  // The badge is only ever raised here, not set back, so a reused cell needs prepareForReuse()
  // first or it would keep the previous account's badge.
  if (account->isBrisvaneOfficial()) badgeImageName_ = kProductBadge;
  const QString name = account->accountName;
  // The key is stored before the request, so a reply finds it in place.
  reuseKey_ = name;
  const QImage now = filetransfer::AvatarLoader::isNoPhotoKey(account->photoKey)
                         ? QImage()
                         : request(account->photoKey, [this, name](const QImage& image) {
                             // A null picture leaves the placeholder standing, and the list is not
                             // told to repaint.
                             if (image.isNull() || reuseKey_ != name) return;
                             avatarImage_ = image;
                             avatarImageName_.clear();
                             if (avatarArrived) avatarArrived(name);
                           });
  if (!now.isNull()) {
    avatarImage_ = now;
    avatarImageName_.clear();
  } else {
    avatarImage_ = StyleUtil::getImageByName(kPlaceholder);
    avatarImageName_ = kPlaceholder;
  }
}

void OfficeAccountRecommendCell::showGroupInitials(const GroupInfo& group) {
  initialsHidden_ = false;
  initialsColor_ = StyleUtil::getAvatarBGColor(group.groupId.value_or(0));
  initialsText_ = groupInitials(group.groupName);
  avatarImage_ = QImage();
  avatarImageName_.clear();
}

void OfficeAccountRecommendCell::setGroup(const GroupInfoPtr& group) {
  if (!group) return;
  nameText_ = group->groupName;
  // A group without an id counts as 0, for the key here as well as for the initials' colour.
  const QString key = QString::number(group->groupId.value_or(0));
  reuseKey_ = key;
  // Initials until the picture is known.
  showGroupInitials(*group);
  // Keys of fewer than two characters are taken as no picture; the initials set above stay.
  if (group->photoKey.size() < 2) return;
  const GroupInfo copy = *group;
  const QImage now = request(group->photoKey, [this, key, copy](const QImage& image) {
    if (reuseKey_ != key) return;
    // Unlike an account, a group whose picture turns out missing has its initials drawn again, and
    // avatarArrived is called in both cases.
    if (image.isNull()) {
      showGroupInitials(copy);
    } else {
      initialsHidden_ = true;
      avatarImage_ = image;
    }
    if (avatarArrived) avatarArrived(key);
  });
  if (!now.isNull()) {
    initialsHidden_ = true;
    avatarImage_ = now;
  }
}

void OfficeAccountRecommendCell::paint(QPainter* painter, const QRect& rect) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  // Centred in the row: at 64 high the avatar starts (64 - 40) / 2 = 12 below the top.
  const QRectF avatar(rect.left() + kAvatarLeading, rect.top() + (rect.height() - kAvatarSize) / 2.0, kAvatarSize,
                      kAvatarSize);
  QPainterPath circle;
  circle.addEllipse(avatar);
  if (!initialsHidden_) {
    painter->fillPath(circle, initialsColor_);
    painter->setPen(Qt::white);
    painter->setFont(DefaultStyle::systemFont(16, true));
    painter->drawText(avatar, Qt::AlignCenter, initialsText_);
  } else if (!avatarImage_.isNull()) {
    // The inner save and restore keep the round clip to the picture; without them the badge and
    // the name would be clipped away.
    painter->save();
    painter->setClipPath(circle);
    painter->drawImage(avatar, avatarImage_);
    painter->restore();
  }
  const QImage badge = StyleUtil::getImageByName(badgeImageName_);
  const QRectF badgeBox(avatar.right() + kGap, rect.top() + (rect.height() - kBadgeSize) / 2.0, kBadgeSize, kBadgeSize);
  if (!badge.isNull()) painter->drawImage(badgeBox, badge);
  const QFont font = DefaultStyle::systemFont(15, true);
  // For a row 300 wide starting at 0 the badge spans 66 to 82 and the name starts at 88.
  // QRect::right() is 299, so the name gets 299 - 16 - 82 - 6 = 195.
  const QRectF nameBox(badgeBox.right() + 6, rect.top(), rect.right() - kTrailing - badgeBox.right() - 6,
                       rect.height());
  // A very narrow row leaves no width, or a negative one, and the name is then left out.
  if (nameBox.width() > 0 && !nameText_.isEmpty()) {
    painter->setFont(font);
    painter->setPen(StyleUtil::colorWithHex(kNameColor));
    painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(font).elidedText(nameText_, Qt::ElideRight, nameBox.width()));
  }
  painter->restore();
}
