/*
 * Draws one list row for a group or a contact, with child widgets positioned by hand instead of by
 * a layout. The setData() overloads turn a record into texts, visibility and offsets, and place()
 * turns those into geometry, so a changed offset shows after place() has run again. `key`
 * identifies the record on show; showAvatar() captures it to drop a photo that arrives late for
 * another record. A cell needs prepareForReuse() before it takes another record, since a pending
 * photo otherwise holds back the new avatar.
 */
#include "ui/groupmanage/rows/GroupTableCellView.h"

#include <QFontMetrics>
#include <QLabel>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PlainToolTip.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"

namespace grouprows {

namespace {

constexpr int kPhotoSize = 40;
constexpr int kBadgeSize = 17;
constexpr int kCheckSize = 20;
const QString kCheckOn = QStringLiteral("button_control_checkbox_on");
const QString kCheckOff = QStringLiteral("button_control_checkbox_off");

// The first match wins: type 1, then a disband time, then a main group, then the plain badge. A
// favourite with both a disband time and mainGroupId 5 gets the limited favourite badge, not the
// subgroup one. Type 1 has a single badge, whether favourite or not.
QString badgeFor(const GroupInfo& group) {
  const bool favorite = group.favorite;
  if (group.type.value_or(0) == 1) return QStringLiteral("badge_identity_avatar_anonymous_default_17_light");
  if (group.disbandTimestamp.value_or(0) != 0)
    return favorite ? QStringLiteral("badge_identity_avatar_limited_favorite_17_light")
                    : QStringLiteral("badge_identity_avatar_limited_default_17_light");
  if (group.mainGroupId.value_or(0) > 0)
    return favorite ? QStringLiteral("badge_identity_avatar_subgroup_favorite_17_light")
                    : QStringLiteral("badge_identity_avatar_subgroup_default_17_light");
  return favorite ? QStringLiteral("badge_identity_avatar_group_favorite_17_light")
                  : QStringLiteral("badge_identity_avatar_group_default_17_light");
}

}  // namespace

GroupTableCellView::GroupTableCellView(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(kHeight);
  avatarImageView = new QLabel(this);
  avatarImageView->setFixedSize(kPhotoSize, kPhotoSize);
  // The initials view is a child of the photo label and covers it, so showPhoto() has to hide it
  // for the picture to be seen.
  nameAvatarContentView = new NameAvatarView(QRect(0, 0, kPhotoSize, kPhotoSize), avatarImageView);
  setInitialsSize(filetransfer::AvatarLoader::kGroupInitialsFontSize);
  groupImageView = new QLabel(this);
  groupImageView->setFixedSize(kBadgeSize, kBadgeSize);
  nameLabel = new QLabel(this);
  // Group names are chosen by their members: never read as markup.
  nameLabel->setTextFormat(Qt::PlainText);
  QFont bold = nameLabel->font();
  bold.setPixelSize(13);
  bold.setBold(true);
  nameLabel->setFont(bold);
  widgetcolors::setTextColor(nameLabel, palette::mainText());
  officialIconImageView = new QLabel(this);
  officialIconImageView->setFixedSize(16, 16);
  officialIconImageView->hide();
  checkImageView = new QLabel(this);
  checkImageView->setFixedSize(kCheckSize, kCheckSize);
  checkImageView->hide();
  privateSubGroupTagView = new QWidget(this);
  privateSubGroupTagView->setObjectName(QStringLiteral("privateTag"));
  privateSubGroupTagView->setAttribute(Qt::WA_StyledBackground, true);
  privateSubGroupTagView->setStyleSheet(
      QStringLiteral("#privateTag { background: #" DNMR_HEX_TAG_BADGE "; border-radius: 8px; }"));
  privateSubGroupLabel = new QLabel(privateSubGroupTagView);
  QFont small = privateSubGroupLabel->font();
  small.setPixelSize(8);
  privateSubGroupLabel->setFont(small);
  privateSubGroupLabel->setAlignment(Qt::AlignCenter);
  widgetcolors::setTextColor(privateSubGroupLabel, palette::white());
  privateSubGroupLabel->setText(foundation::localized(QStringLiteral("Private")));
  privateSubGroupTagView->hide();
  subGroupAdminLabel = new QLabel(foundation::localized(QStringLiteral("subgroup_setting_ur_administrator")), this);
  QFont note = subGroupAdminLabel->font();
  note.setPixelSize(11);
  subGroupAdminLabel->setFont(note);
  widgetcolors::setTextColor(subGroupAdminLabel, palette::tagBadge());
  subGroupAdminLabel->hide();
  showBadge(QStringLiteral("badge_identity_avatar_group_default_17_light"));
  setSelected(false);
  // place() touches the child widgets, so it runs after all of them have been made.
  place();
}

GroupTableCellView::~GroupTableCellView() = default;

void GroupTableCellView::prepareForReuse() {
  photo_ = QImage();
  avatarImageView->clear();
  nameLabel->clear();
  nameAvatarContentView->nameLabel->clear();
  // Lets the next setData() load an avatar even if the former record's photo is still on its way.
  // The selection and `key` stay as they are until setData() sets them.
  avatarImageSetup = false;
  privateTagWidth_ = 0;
  privateSubGroupTagView->hide();
  officialIconImageView->hide();
  place();
}

void GroupTableCellView::setSelected(bool isSelected) {
  selected = isSelected;
  checkImageName_ = isSelected ? kCheckOn : kCheckOff;
  checkImageView->setPixmap(StyleUtil::getPixmapByName(checkImageName_, kCheckSize));
}

void GroupTableCellView::showOfficialIconImageView(bool show, bool isBrisvaneOfficial) {
  officialIconName_ = isBrisvaneOfficial ? QStringLiteral("icon_sign_official_brisvane")
                                         : QStringLiteral("icon_addcontacts_official_active");
  officialIconImageView->setPixmap(StyleUtil::getPixmapByName(officialIconName_, 16));
  officialIconImageView->setVisible(show);
  // This is the gap before the name, added to the icon's own 16 in place(). With an avatar offset
  // of 16 the name starts at 16 + 40 + 12 + 16 + 20 = 104 with the icon, and at 72 without it.
  nameLeading_ = show ? 20 : 4;
  place();
}

// Refreshes the name, member count and edit-mode layout, leaving badge, tags and avatar alone. A
// null group leaves the row unchanged.
void GroupTableCellView::setData(const GroupInfoPtr& group) {
  if (!group) return;
  const QString text = QStringLiteral("%1 (%2)").arg(group->groupName).arg(group->getMemberCount());
  nameLabel->setText(text);
  setToolTip(foundation::plainToolTip(text));
  // In edit mode the check box takes 12 to 32, so the avatar moves to 40. A change of isEditMode
  // therefore shows at the next setData().
  avatarLeading_ = isEditMode ? 40 : 16;
  checkImageView->setVisible(isEditMode);
  setSelected(selected);
  place();
}

void GroupTableCellView::setData(const GroupInfoPtr& group, bool isSelected) {
  if (!group) return;
  setSelected(isSelected);
  setData(group);
  const qint64 groupId = group->groupId.value_or(0);
  // Has to be set before showAvatar(), which captures it to recognise its own answer.
  key = QString::number(groupId);
  // Comes before the subgroup branch, because it sets nameLeading_ and that branch replaces the
  // value.
  showOfficialIconImageView(group->official_group.value_or(0) == 1, false);
  showBadge(badgeFor(*group));
  // Uses the same order of cases as badgeFor(), so the private tag and the admin note go with
  // groups that get a subgroup badge.
  const bool subGroup =
      group->type.value_or(0) != 1 && group->disbandTimestamp.value_or(0) == 0 && group->mainGroupId.value_or(0) > 0;
  if (subGroup) {
    if (group->isPrivateGroup) {
      QFont small = privateSubGroupLabel->font();
      const QRect bounds =
          QFontMetrics(small).boundingRect(QRect(0, 0, 50, 16), Qt::AlignCenter, privateSubGroupLabel->text());
      // Adds 5 pixels on each side of the text: a text 26 wide gives a tag of 36.
      privateTagWidth_ = bounds.width() + 10;
      privateSubGroupTagView->show();
      nameLeading_ = 4;
    } else {
      privateTagWidth_ = 0;
      privateSubGroupTagView->hide();
      nameLeading_ = 0;
    }
    const qint64 position = group->subGroupPosition.value_or(0);
    const bool admin = position == 9 || position == 10 || position == 11;
    subGroupAdminLabel->setVisible(admin);
    // Raises the tag by 8 so that it stays level with the name, which moves up to make room for
    // the note.
    privateTagCenterY_ = admin ? -8 : 0;
  } else {
    privateTagWidth_ = 0;
    privateSubGroupTagView->hide();
    subGroupAdminLabel->hide();
    privateTagCenterY_ = 0;
  }
  setInitialsSize(filetransfer::AvatarLoader::kGroupInitialsFontSize);
  // A set flag means a photo request is still open. A refresh in that time neither falls back to
  // the initials nor asks a second time.
  if (!avatarImageSetup) {
    const QString searchKey = group->searchKey();
    showAvatar(group->photoKey, foundation::groupInitials(searchKey), StyleUtil::getAvatarBGColor(groupId));
  }
  place();
}

void GroupTableCellView::setData(const ContactPtr& contact, bool isSelected) {
  if (!contact) return;
  setSelected(isSelected);
  QString name = contact->searchKey();
  // Falls back to the account name, so the initials and the label have a text to work with. The
  // tooltip adds the account name in brackets just when it differs from the name: "Ann (ann01)",
  // but plain "ann01".
  if (name.isEmpty()) name = contact->accountName;
  nameLabel->setText(name);
  setToolTip(foundation::plainToolTip(
      name == contact->accountName ? name : QStringLiteral("%1 (%2)").arg(name, contact->accountName)));
  avatarLeading_ = isEditMode ? 40 : 16;
  checkImageView->setVisible(isEditMode);
  key = contact->accountName;
  showOfficialIconImageView(contact->shouldShowOfficialIcon(), contact->isBrisvaneOfficial());
  // Clears what an earlier group may have left in this cell; showBadge() shows the badge label
  // again for the next group.
  badgeImageName_.clear();
  groupImageView->clear();
  groupImageView->hide();
  privateTagWidth_ = 0;
  privateSubGroupTagView->hide();
  subGroupAdminLabel->hide();
  privateTagCenterY_ = 0;
  setInitialsSize(filetransfer::AvatarLoader::kUserInitialsFontSize);
  if (!avatarImageSetup)
    showAvatar(contact->photoKey, foundation::personInitials(name),
               StyleUtil::getAvatarBGColorByAccountName(contact->accountName));
  place();
}

void GroupTableCellView::setInitialsSize(int pixels) {
  QFont font = nameAvatarContentView->nameLabel->font();
  font.setPixelSize(pixels);
  nameAvatarContentView->nameLabel->setFont(font);
}

void GroupTableCellView::showAvatar(const QString& photoKey, const QString& initials, const QColor& color) {
  photo_ = QImage();
  avatarImageView->clear();
  // The initials go up first and stay if there is no photo key, or if the load brings no image.
  nameAvatarContentView->show();
  nameAvatarContentView->setViewBackgroundColor(color);
  nameAvatarContentView->nameLabel->setText(initials);
  if (filetransfer::AvatarLoader::isNoPhotoKey(photoKey)) return;
  // Set before the request, since both ways of answering, the returned image and the callback,
  // clear it again.
  avatarImageSetup = true;
  const QString expected = key;
  // The weak handle lets an answer that outlives the cell end without touching it.
  std::weak_ptr<GroupTableCellView*> alive = alive_;
  const QImage now =
      filetransfer::AvatarLoader::instance().rowAvatarImage(photoKey, [alive, expected](const QImage& image) {
        const auto cell = alive.lock();
        // A stale answer leaves avatarImageSetup alone, because the flag now belongs to the
        // current record's request.
        if (!cell || (*cell)->key != expected) return;
        (*cell)->avatarImageSetup = false;
        if (!image.isNull()) (*cell)->showPhoto(image);
      });
  if (!now.isNull()) {
    avatarImageSetup = false;
    showPhoto(now);
  }
}

QString GroupTableCellView::initials() const {
  return nameAvatarContentView->nameLabel->text();
}

bool GroupTableCellView::initialsShown() const {
  return !nameAvatarContentView->isHidden();
}

void GroupTableCellView::showBadge(const QString& name) {
  badgeImageName_ = name;
  groupImageView->setPixmap(StyleUtil::getPixmapByName(name, kBadgeSize));
  groupImageView->show();
}

void GroupTableCellView::showPhoto(const QImage& image) {
  photo_ = image;
  // Scales until the shorter side fills 40, so a 200 x 100 photo becomes 80 x 40 and the label's
  // fixed size cuts off the rest.
  avatarImageView->setPixmap(QPixmap::fromImage(
      image.scaled(kPhotoSize, kPhotoSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
  nameAvatarContentView->hide();
}

void GroupTableCellView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

// Works out all positions from the row's height and the stored offsets. It asks isHidden() rather
// than isVisible(), because the latter is false for every child until the row itself is on screen.
void GroupTableCellView::place() {
  const int midY = height() / 2;
  checkImageView->move(12, midY - kCheckSize / 2);
  avatarImageView->move(avatarLeading_, midY - kPhotoSize / 2);
  // The badge reaches 2 pixels past the photo's lower right corner: with an avatar offset of 16 it
  // spans 41 to 58, while the photo ends at 56.
  groupImageView->move(avatarLeading_ + kPhotoSize - kBadgeSize + 2, midY + kPhotoSize / 2 - kBadgeSize + 2);
  int x = avatarLeading_ + kPhotoSize + 12;
  // Alone, the 18 pixel name line is centred. At a row height of 60 it spans 21 to 39; with the
  // admin note it moves to 12 to 30 and the note takes 32 to 48.
  const int lineY = !subGroupAdminLabel->isHidden() ? midY - 18 : midY - 9;
  if (!officialIconImageView->isHidden()) officialIconImageView->move(x, lineY + 1);
  privateSubGroupTagView->setGeometry(x, midY - 8 + privateTagCenterY_, privateTagWidth_, 16);
  privateSubGroupLabel->setGeometry(0, 0, privateTagWidth_, 16);
  x += !officialIconImageView->isHidden() ? 16 : 0;
  x += !privateSubGroupTagView->isHidden() ? privateTagWidth_ : 0;
  x += nameLeading_;
  // qMax keeps the width from going negative in a row narrower than its fixed parts.
  nameLabel->setGeometry(x, lineY, qMax(0, width() - x - 16), 18);
  subGroupAdminLabel->setGeometry(avatarLeading_ + kPhotoSize + 12, midY + 2, qMax(0, width() - 80), 16);
}

}  // namespace grouprows
