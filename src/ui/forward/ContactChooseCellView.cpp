/*
 * Binds a contact, group or tag to one reusable row and paints it from the stored fields. Binding
 * a contact or group sets the key, picks initials or a fixed picture as a fallback, then asks the
 * provider shared by all cells for the photo. A photo, returned at once or later, passes through
 * one key check before it replaces the fallback. Binding overwrites only part of the state, so
 * prepareForReuse() has to run before a cell takes another entry; otherwise an earlier photo or
 * badge stays on the row.
 */
#include "ui/forward/ContactChooseCellView.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include "core/foundation/AvatarInitials.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/rooms/Tag.h"
#include "platform/Format.h"
#include "ui/foundation/SectionHeader.h"
#include "ui/foundation/ShownFormat.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// Built on first use and empty until a provider is set; while it is empty, loadAvatar() returns
// early and rows keep their fallback.
ContactChooseCellView::AvatarImageProvider& avatarProvider() {
  static ContactChooseCellView::AvatarImageProvider provider;
  return provider;
}

// The first `n` characters as the reader sees them (a flag or a joined emoji is one).
QString leadingGraphemes(const QString& text, int n) {
  return MiscUtil::leadingCharacters(text, n);
}

// The kNeedCheckPhoto marker is not empty but names no picture, so it is turned away like an empty
// key.
bool usablePhotoKey(const QString& key) {
  return !key.isEmpty() && key != QLatin1String(Contact::kNeedCheckPhoto);
}

struct BadgeNames {
  const char* normal;
  const char* favorite;
};

// The order of the tests decides: type 0 wins whatever the other fields hold, and a missing type
// counts as -1. With type 1, disbandTimestamp 0 and mainGroupId 7 the subgroup pair is chosen;
// with the timestamp missing or nonzero, the same group gets the limited pair.
BadgeNames badgeFor(const GroupInfo& group) {
  if (group.type.value_or(-1) == 0) {
    return {"badge_identity_avatar_group_default_17_light", "badge_identity_avatar_group_favorite_17_light"};
  }
  if (group.disbandTimestamp && *group.disbandTimestamp == 0) {
    if (group.mainGroupId.value_or(0) >= 1) {
      return {"badge_identity_avatar_subgroup_default_17_light", "badge_identity_avatar_subgroup_favorite_17_light"};
    }
    return {"badge_identity_avatar_anonymous_default_17_light",
            "badge_identity_avatar_anonymous_favorite_hover_17_light"};
  }
  return {"badge_identity_avatar_limited_default_17_light", "badge_identity_avatar_limited_favorite_17_light"};
}

}  // namespace

void ContactChooseCellView::setAvatarImageProvider(AvatarImageProvider provider) {
  avatarProvider() = std::move(provider);
}

// Clearing the key also makes pictures still on their way for the old entry fail the key check.
// The delegate, the avatarArrived callback and the hidden state of the check box stay, as they
// belong to the list and not to the entry.
void ContactChooseCellView::prepareForReuse() {
  avatarImage_ = QImage();
  avatarImageName_.clear();
  name_.clear();
  toolTip_.clear();
  initials_.clear();
  initialsShown_ = false;
  badgeImageName_.clear();
  key.clear();
  avatarImageSetup = false;
  officialIconShown_ = false;
  officialIconName_.clear();
  nameLeading_ = kNameLeading;
}

void ContactChooseCellView::setData(const choose::Entry& entry, bool selected) {
  if (const auto contact = choose::contactOf(entry)) {
    setContactData(contact, selected);
  } else if (const auto group = choose::groupOf(entry)) {
    setGroupData(group, selected);
  }
}

void ContactChooseCellView::setContactData(const std::shared_ptr<Contact>& contact, bool selected) {
  if (!contact) return;
  key = QString::number(contact->contactId().value_or(0));
  const QString searchKey = contact->searchKey();
  // Once a fixed picture is chosen this step is skipped until prepareForReuse() or an applied
  // photo resets the flag.
  if (!avatarImageSetup) {
    if (contact->isTempCsdAccount() || contact->isBotAccount()) {
      avatarImageName_ = kOfficialImage;
      initialsShown_ = false;
      avatarImageSetup = true;
    } else if (contact->isSBAccount()) {
      avatarImageName_ = kPersonalImage;
      initialsShown_ = false;
      avatarImageSetup = true;
    } else {
      initialsShown_ = true;
      initialsColor_ = StyleUtil::getAvatarBGColorByAccountName(contact->accountName);
      initials_ = foundation::personInitials(searchKey);
    }
  }
  // Runs after the fallback is chosen, because a photo returned at once turns initialsShown_ off
  // and the fallback step would turn it on again.
  loadAvatar(contact->photoKey);
  name_ = searchKey;
  showOfficialIconImageView(contact->shouldShowOfficialIcon(), contact->isBrisvaneOfficial());
  toolTip_ = foundation::shownFormat("%@ (%@)", searchKey, contact->accountName);
  checked_ = selected;
}

void ContactChooseCellView::setGroupData(const std::shared_ptr<GroupInfo>& group, bool selected) {
  if (!group) return;
  const qint64 groupId = group->groupId.value_or(0);
  // The prefix keeps a group apart from a contact with the same number: contact 42 has the key
  // "42", group 42 "chatroom#42".
  key = platform::stringWithFormat("chatroom#%lu", groupId);
  const BadgeNames badge = badgeFor(*group);
  badgeImageName_ = QString::fromLatin1(group->favorite ? badge.favorite : badge.normal);
  const QString searchKey = group->searchKey();
  if (!avatarImageSetup) {
    initialsShown_ = true;
    initialsColor_ = StyleUtil::getAvatarBGColor(groupId);
    initials_ = searchKey.isEmpty() ? QStringLiteral("U") : leadingGraphemes(searchKey, 2);
  }
  loadAvatar(group->photoKey);
  name_ = group->groupName;
  toolTip_ = foundation::shownFormat("%@ (%d)", group->groupName, group->getMemberCount());
  showOfficialIconImageView(group->official_group.value_or(0) == 1, false);
  checked_ = selected;
}

// No photo is requested for a tag, yet paint() prefers a photo left from an earlier entry over the
// tag picture.
void ContactChooseCellView::setTagData(const std::shared_ptr<Tag>& tag, bool selected) {
  if (!tag) return;
  key = platform::stringWithFormat("tag#%lu", static_cast<qint64>(tag->tag_id.value_or(0)));
  avatarImageName_ = kTagImage;
  initialsShown_ = false;
  name_ = tag->tag_name;
  toolTip_ = tag->tag_name;
  showOfficialIconImageView(false, false);
  checked_ = selected;
}

void ContactChooseCellView::showOfficialIconImageView(bool show, bool isBrisvaneOfficial) {
  officialIconName_ = isBrisvaneOfficial ? kOfficialIconService : kOfficialIconOther;
  officialIconShown_ = show;
  nameLeading_ = show ? kNameLeadingWithIcon : kNameLeading;
}

void ContactChooseCellView::checkBoxAction() {
  if (delegate) delegate->contactChooseCellCheckBoxBtnAction(this);
}

void ContactChooseCellView::loadAvatar(const QString& photoKey) {
  if (!usablePhotoKey(photoKey) || !avatarProvider()) return;
  const QString expectedKey = key;
  // The weak pointer expires with the cell, so a late callback for a destroyed cell does nothing.
  std::weak_ptr<ContactChooseCellView*> alive = alive_;
  const QImage image = avatarProvider()(photoKey, [alive, expectedKey](const QImage& arrived) {
    if (const auto cell = alive.lock()) (*cell)->applyArrivedAvatar(expectedKey, arrived);
  });
  if (!image.isNull()) applyArrivedAvatar(expectedKey, image);
}

void ContactChooseCellView::applyArrivedAvatar(const QString& expectedKey, const QImage& image) {
  // If the cell asked as "42" and now shows "57", the late picture is dropped.
  if (image.isNull() || key != expectedKey) return;
  avatarImage_ = image;
  avatarImageSetup = false;
  initialsShown_ = false;
  // Also called for a photo returned at once, while binding is still under way and name_ is not
  // yet assigned.
  if (avatarArrived) avatarArrived(expectedKey);
}

QRect ContactChooseCellView::checkBoxRect(const QRect& rect) {
  // QRect::right() is left + width - 1, hence the + 1. In a row 300 wide starting at 0, the box
  // covers 264 to 283 and leaves 16 pixels free.
  return QRect(rect.right() - kCheckBoxTrailing - kCheckBoxSize + 1, rect.center().y() - kCheckBoxSize / 2,
               kCheckBoxSize, kCheckBoxSize);
}

void ContactChooseCellView::paint(QPainter* painter, const QRect& rect) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  const QRect avatar(rect.left() + kAvatarLeading, rect.center().y() - kAvatarSize / 2 + 1, kAvatarSize, kAvatarSize);
  QPainterPath circle;
  circle.addEllipse(QRectF(avatar));
  // The inner save and restore confine the round clip to the avatar; the badge reaches 3 pixels
  // past its right and bottom edges and would otherwise be cut.
  painter->save();
  painter->setClipPath(circle);
  if (!avatarImage_.isNull()) {
    painter->drawImage(avatar, avatarImage_);
  } else if (initialsShown_) {
    painter->fillRect(avatar, initialsColor_);
    QFont font = painter->font();
    // size() counts UTF-16 units, so a single emoji stored as two units also gets the smaller
    // font.
    font.setPixelSize(initials_.size() > 1 ? 15 : 17);
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(avatar, Qt::AlignCenter, initials_);
  } else if (!avatarImageName_.isEmpty()) {
    painter->drawImage(avatar, StyleUtil::getImageByName(avatarImageName_));
  }
  painter->restore();
  if (!badgeImageName_.isEmpty()) {
    const QRect badge(avatar.right() - kBadgeSize + 4, avatar.bottom() - kBadgeSize + 4, kBadgeSize, kBadgeSize);
    painter->drawImage(badge, StyleUtil::getImageByName(badgeImageName_));
  }
  // With the row starting at 0 the avatar ends at 55, so the name starts at 66, or at 82 behind an
  // official icon covering 64 to 77.
  int nameLeft = avatar.right() + 1 + kNameLeading;
  if (officialIconShown_) {
    const QRect icon(avatar.right() + 1 + kOfficialIconLeading, rect.center().y() - kOfficialIconSize / 2,
                     kOfficialIconSize, kOfficialIconSize);
    painter->drawImage(icon, StyleUtil::getImageByName(officialIconName_));
    nameLeft = avatar.right() + 1 + nameLeading_;
  }
  const int nameRight = checkBoxHidden_ ? rect.right() - kCheckBoxTrailing : checkBoxRect(rect).left() - 12;
  QFont font = painter->font();
  font.setPixelSize(kNameFontSize);
  font.setBold(true);
  painter->setFont(font);
  painter->setPen(StyleUtil::colorWithHex(kNameColor));
  // In a very narrow row nameRight falls left of nameLeft; the width then stays 0 instead of going
  // negative.
  const QRect nameRect(nameLeft, rect.top(), std::max(0, nameRight - nameLeft), rect.height());
  const QString elided = QFontMetrics(font).elidedText(name_, Qt::ElideRight, nameRect.width());
  // A right-to-left name reads in its own direction (its end elided) but keeps to the row's
  // leading edge like the others.
  QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
  option.setTextDirection(name_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  option.setWrapMode(QTextOption::NoWrap);
  painter->drawText(QRectF(nameRect), elided, option);
  if (!checkBoxHidden_) {
    painter->drawImage(checkBoxRect(rect), StyleUtil::getImageByName(checked_ ? kCheckOnImage : kCheckOffImage));
  }
  painter->restore();
}

void GroupTableHeadView::paint(QPainter* painter, const QRect& rect) const {
  sectionheader::paintSectionHeader(painter, rect, headerLabel, isCollapsed);
}
