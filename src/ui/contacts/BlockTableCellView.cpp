/*
 * Turns a contact or group record into the state of one row and paints it. setData picks the
 * contact or group path, which sets the name and key, asks for the avatar and otherwise falls back
 * to a bundled picture or letters. A picture that is not at hand comes back through
 * lateAvatarArrived with the key it was requested for, which is checked against the current one.
 * paint only reads this stored state, so a record must be bound first.
 */
#include "ui/contacts/BlockTableCellView.h"

#include <QFontMetrics>
#include <algorithm>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include "core/foundation/AvatarInitials.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/RoundAvatarPaint.h"
#include "ui/foundation/RowAvatarLoading.h"
#include "ui/foundation/StyleUtil.h"

namespace {

// One provider serves all cells. The function-local static is built on first use and stays empty
// until setAvatarImageProvider fills it.
BlockTableCellView::AvatarImageProvider& avatarProvider() {
  static BlockTableCellView::AvatarImageProvider provider;
  return provider;
}

QString leadingCharacters(const QString& text, int n) {
  return MiscUtil::leadingCharacters(text, n);
}

constexpr int kAvatarLeading = 16;
constexpr int kEditWidth = 64;
constexpr int kEditHeight = 32;
constexpr int kTrailing = 16;

}  // namespace

// Avatar requests get only a weak pointer to self_, which expires when the cell is destroyed, so a
// late reply can tell that the cell is gone.
BlockTableCellView::BlockTableCellView() : RowAvatarState(true), self_(std::make_shared<BlockTableCellView*>(this)) {}

void BlockTableCellView::setAvatarImageProvider(AvatarImageProvider provider) {
  avatarProvider() = std::move(provider);
}

QString BlockTableCellView::editTitle() const {
  return BundleEx::localizedStringForKey(QStringLiteral("btn_edit"));
}

// The record is stored and the badge hidden before the null checks, so a null contact or group
// leaves the name, key and picture as they were.
void BlockTableCellView::setData(const Record& record) {
  cellData_ = record;
  groupBadgeHidden_ = true;
  if (const auto* contact = std::get_if<ContactPtr>(&record); contact && *contact) {
    setContactData(*contact);
  } else if (const auto* group = std::get_if<GroupInfoPtr>(&record); group && *group) {
    setGroupData(*group);
  }
}

void BlockTableCellView::setContactData(const ContactPtr& contact) {
  const QString name = contact->searchKey();
  // Without a name the row keeps what it showed.
  if (name.isEmpty()) return;
  name_ = name;
  // The key has to be set before the avatar is requested, because a late picture is compared with
  // it. A contact without an id gets an empty key.
  key_ = contact->contactId() ? QString::number(*contact->contactId()) : QString();
  const QImage atHand = requestAvatar(contact->photoKey, key_);
  if (!atHand.isNull()) {
    initialsHidden_ = true;
    showPicture(atHand, QString());
  } else if (!avatarImageSetup_) {
    if (contact->isBotAccount() || contact->isTempCsdAccount()) {
      showPicture(StyleUtil::getImageByName(kOfficialImage), kOfficialImage);
      initialsHidden_ = true;
      avatarImageSetup_ = true;
    } else {
      showPicture(QImage(), QString());
      showInitials(foundation::personInitials(name), StyleUtil::getAvatarBGColorByAccountName(contact->accountName));
    }
  }
  toolTip_ = name;
}

void BlockTableCellView::setGroupData(const GroupInfoPtr& group) {
  if (group->groupName.isEmpty()) return;
  // A group "Team" with 5 members reads "Team(5)"; an unknown count reads as 0.
  name_ = QStringLiteral("%1(%2)").arg(group->groupName).arg(group->memberCount.value_or(0));
  // The prefix keeps group 42 ("chatroom#42") apart from contact 42 ("42"), so a late picture for
  // one is not taken for the other when the cell is reused.
  key_ = QStringLiteral("chatroom#%1").arg(group->groupId.value_or(0));
  groupBadgeHidden_ = false;
  const QImage atHand = requestAvatar(group->photoKey, key_);
  if (!atHand.isNull()) {
    initialsHidden_ = true;
    showPicture(atHand, QString());
  } else if (!avatarImageSetup_) {
    const QString searchKey = group->searchKey();
    QString letters = QStringLiteral("U");
    if (!searchKey.isEmpty()) letters = leadingCharacters(searchKey, 2);
    showPicture(QImage(), QString());
    showInitials(letters, StyleUtil::getAvatarBGColor(group->groupId.value_or(0)));
  }
}

void BlockTableCellView::onSettingButton() {
  if (delegate) delegate->onBlockTableCellEditButton(this);
}

QImage BlockTableCellView::requestAvatar(const QString& photoKey, const QString& expectedKey) {
  // An empty photo key and the two marker values name no picture that could be fetched.
  const bool usable = !photoKey.isEmpty() && photoKey != QLatin1String(Contact::kNeedCheckPhoto) &&
                      photoKey != QLatin1String(GroupInfo::kNoPhoto);
  return rowavatar::request(avatarProvider(), usable, photoKey, std::weak_ptr(self_), expectedKey,
                            &BlockTableCellView::lateAvatarArrived);
}

void BlockTableCellView::lateAvatarArrived(const QString& expectedKey, const QImage& image) {
  // The cell may show another record by now.
  rowavatar::arrive(image, key_, expectedKey, avatarArrived, [&] { showLoadedPicture(image); });
}

QRect BlockTableCellView::editButtonRect(const QRect& rect) {
  // QRect::right() is left + width - 1, hence the + 1. In a 300 by 64 row at the origin, right()
  // is 299, so the button starts at 299 - 16 - 64 + 1 = 220 and at y 16, leaving 16 free pixels
  // after it.
  return QRect(rect.right() - kTrailing - kEditWidth + 1, rect.top() + (rect.height() - kEditHeight) / 2, kEditWidth,
               kEditHeight);
}

QRect BlockTableCellView::editButtonRect(const QRect& rect, const QString& title) {
  // A longer translation widens the button to the left rather than being cut.
  const int width = std::max(kEditWidth, QFontMetrics(DefaultStyle::systemFont(16)).horizontalAdvance(title) + 16);
  QRect edit = editButtonRect(rect);
  // Only the left edge moves. With the right edge at 283, a title 60 wide needs 76, so the left
  // edge goes from 220 to 208.
  edit.setLeft(edit.right() - width + 1);
  return edit;
}

void BlockTableCellView::paint(QPainter* painter, const QRect& rect) const {
  // The save and restore pair keeps this row's hints, font and pen from leaking into whatever the
  // painter draws next.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF avatar(rect.left() + kAvatarLeading, rect.top() + (rect.height() - kAvatarSize) / 2.0, kAvatarSize,
                      kAvatarSize);
  roundavatar::paint(painter, avatar, avatarImage_, initialsHidden_, initialsColor_, initialsText_,
                     DefaultStyle::systemFont(16, true));
  // The badge sits in the avatar's top right corner. QRectF::right() is the true edge, so an
  // avatar from 16 to 56 puts the 17 wide badge at 39 to 56.
  if (!groupBadgeHidden_) {
    const QImage badge = StyleUtil::getImageByName(kGroupBadgeImage);
    if (!badge.isNull())
      painter->drawImage(QRectF(avatar.right() - kBadgeSize, avatar.top(), kBadgeSize, kBadgeSize), badge);
  }
  const QRect edit = editButtonRect(rect, editTitle());
  QPainterPath button;
  button.addRoundedRect(QRectF(edit), 8, 8);
  painter->fillPath(button, StyleUtil::colorWithHex(kEditBackground));
  painter->setFont(DefaultStyle::systemFont(16));
  painter->setPen(StyleUtil::colorWithHex(kEditTitleColor));
  painter->drawText(edit, Qt::AlignCenter, editTitle());

  const QFont nameFont = DefaultStyle::systemFont(17);
  const qreal x = avatar.right() + 12;
  // The name gets what is left between avatar and button, 12 away from each. In a 300 wide row
  // with a 64 wide button that is 68 to 208, so names over 140 wide are elided.
  const QRectF nameBox(x, rect.top(), edit.left() - 12 - x, rect.height());
  painter->setFont(nameFont);
  painter->setPen(StyleUtil::colorWithHex(kNameColor));
  painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(nameFont).elidedText(name_, Qt::ElideRight, nameBox.width()));
  painter->restore();
}
