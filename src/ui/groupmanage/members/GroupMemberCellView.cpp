/*
 * Turns a contact or tag record into the state of one row and draws that state into a given
 * rectangle, so one object can serve many rows in turn. Binding runs in order: prepareForReuse,
 * setData, then the owner's changes to badge and button; paint and the hit-test rectangles read
 * the result. An ordinary contact starts with initials, which loadPhoto may replace at once or
 * later through latePhoto, where the key the load began with is checked against the row's current
 * key. The photo loader is shared by all cells.
 */
#include "ui/groupmanage/members/GroupMemberCellView.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include "core/filetransfer/AvatarLoader.h"
#include "core/foundation/AvatarInitials.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/RoundAvatarPaint.h"
#include "ui/foundation/RowAvatarLoading.h"
#include "ui/foundation/StyleUtil.h"

namespace {

GroupMemberCellView::PhotoLoader& photoLoader() {
  static GroupMemberCellView::PhotoLoader loader;
  return loader;
}

}  // namespace

// self_ holds the row's own address and photo callbacks keep a weak pointer to it, so lock() gives
// null once the row is destroyed. A copied row would share an address that names the first one,
// hence the deleted copy operations.
GroupMemberCellView::GroupMemberCellView()
    : RowAvatarState(true), self_(std::make_shared<GroupMemberCellView*>(this)) {}

GroupMemberCellView::~GroupMemberCellView() {
  delegate = nullptr;
}

void GroupMemberCellView::setPhotoLoader(PhotoLoader loader) {
  photoLoader() = std::move(loader);
}

// A null contact or tag leaves the row exactly as it was, so it is the earlier prepareForReuse
// that keeps a previous row's name from showing.
void GroupMemberCellView::setData(const Record& record, bool selected, const QImage& picture) {
  if (const auto* contact = std::get_if<ContactPtr>(&record); contact && *contact) {
    data_ = record;
    setContactData(*contact, selected, picture);
  } else if (const auto* tag = std::get_if<TagPtr>(&record); tag && *tag) {
    data_ = record;
    setTagData(*tag, selected);
  }
}

void GroupMemberCellView::setContactData(const ContactPtr& contact, bool /*selected*/, const QImage& picture) {
  if (!contact) return;
  data_ = contact;
  key_ = contact->contactId() ? QString::number(*contact->contactId()) : QString();
  const QString name = contact->searchKey();
  if (!picture.isNull()) {
    initialsHidden_ = true;
    showPicture(picture, QString());
  } else if (!avatarImageSetup_) {
    if (contact->isTempCsdAccount() || contact->isBotAccount()) {
      initialsHidden_ = true;
      showPicture(StyleUtil::getImageByName(kOfficialImage), kOfficialImage);
      // Set for the fixed image only: a second bind without prepareForReuse then leaves it alone,
      // while an ordinary contact bound again starts over from its initials.
      avatarImageSetup_ = true;
    } else {
      // The initials go in before loadPhoto because it may find a picture in memory and hide them
      // again; in the reverse order they would cover that picture.
      showPicture(QImage(), QString());
      initialsHidden_ = false;
      initialsColor_ = StyleUtil::getAvatarBGColorByAccountName(contact->accountName);
      initialsText_ = foundation::personInitials(name);
      loadPhoto(contact->photoKey, key_);
    }
  }
  name_ = name;
  toolTip_ = name;
  // The signed-in account's own row offers no button unless the window shows it again.
  const QString login = LoginManager::instance().loginAccountName();
  // With nobody signed in the login is empty and matches no row, not even a contact whose account
  // name is empty too.
  if (!login.isEmpty() && contact->accountName == login) deleteBtnHidden_ = true;
}

void GroupMemberCellView::setTagData(const TagPtr& tag, bool /*selected*/) {
  if (!tag) return;
  data_ = tag;
  // The prefix keeps tag 7 ("tag#7") apart from contact 7 ("7"), so a photo still loading for that
  // contact is not taken for the tag's.
  key_ = QStringLiteral("tag#%1").arg(static_cast<qulonglong>(tag->tag_id.value_or(0)));
  initialsHidden_ = true;
  showPicture(StyleUtil::getImageByName(kTagImage), kTagImage);
  name_ = tag->tag_name;
  toolTip_ = tag->tag_name;
}

// The badge's visibility, the button's image and the cursor flag also survive, so an owner that
// sets one of them for some rows must set it for every row.
void GroupMemberCellView::prepareForReuse() {
  showPicture(QImage(), QString());
  name_.clear();
  toolTip_.clear();
  avatarImageSetup_ = false;
  deleteBtnHidden_ = false;
  initialsText_.clear();
  key_ = QStringLiteral("");
  data_ = std::monostate{};
}

void GroupMemberCellView::deleteBtnAction() {
  if (delegate) delegate->groupMemverCellDeleteBtnAction(this);
}

void GroupMemberCellView::onFakeButton() {
  if (delegate) delegate->groupMemberCellViewAction(this);
}

void GroupMemberCellView::loadPhoto(const QString& photoKey, const QString& expectedKey) {
  if (filetransfer::AvatarLoader::isNoPhotoKey(photoKey)) return;
  std::weak_ptr<GroupMemberCellView*> cell = self_;
  auto done = [cell, expectedKey](const QImage& image) {
    // The row is looked up only after the hop to the main queue, because rows live and die on that
    // thread; a lock taken earlier would prove nothing about the moment of use.
    platform::DispatchQueue::main()->async([cell, expectedKey, image] {
      if (const std::shared_ptr<GroupMemberCellView*> alive = cell.lock()) (*alive)->latePhoto(expectedKey, image);
    });
  };
  if (const PhotoLoader& loader = photoLoader()) {
    loader(photoKey, std::move(done));
    return;
  }
  // A table binds its one cell again for every paint: a picture in memory shows at once, and a
  // load answers once, so a late picture's repaint does not start the load again.
  const QImage now =
      filetransfer::AvatarLoader::instance().rowAvatarImage(photoKey, [cell, expectedKey](const QImage& image) {
        if (const std::shared_ptr<GroupMemberCellView*> alive = cell.lock()) (*alive)->latePhoto(expectedKey, image);
      });
  if (!now.isNull()) {
    showPicture(now, QString());
    initialsHidden_ = true;
  }
}

void GroupMemberCellView::latePhoto(const QString& expectedKey, const QImage& image) {
  // The row may show another contact by now.
  rowavatar::arrive(image, key_, expectedKey, avatarArrived, [&] { showLoadedPicture(image); });
}

QRect GroupMemberCellView::avatarRect(const QRect& rect) const {
  return QRect(rect.left() + avatarSide(), rect.top() + (rect.height() - kAvatarSize) / 2, kAvatarSize, kAvatarSize);
}

// QRect::right() is left + width - 1, hence the + 1. In a 300 by 60 row at the origin, x is 299 -
// 16 - 24 + 1 = 260 and y is 18, leaving 16 points free at the right.
QRect GroupMemberCellView::deleteBtnRect(const QRect& rect) const {
  return QRect(rect.right() - kButtonTrailing - kButtonSize + 1, rect.top() + (rect.height() - kButtonSize) / 2,
               kButtonSize, kButtonSize);
}

void GroupMemberCellView::paint(QPainter* painter, const QRect& rect) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF avatar(avatarRect(rect));
  roundavatar::paint(painter, avatar, avatarImage_, initialsHidden_, initialsColor_, initialsText_,
                     DefaultStyle::systemFont(16, true));
  const QRect button = deleteBtnRect(rect);
  if (!deleteBtnHidden_) {
    const QImage image = StyleUtil::getImageByName(deleteBtnImage_);
    if (!image.isNull()) painter->drawImage(QRectF(button), image);
  }
  // In that 300-point row the avatar ends at 56, so the name starts at 72 and may run to 252, or
  // to 283 when the button is hidden. A badge takes its text width plus 8 off that end, and the
  // max keeps a very narrow row from giving a negative width.
  const qreal x = avatar.right() + avatarSide();
  const qreal right = (deleteBtnHidden_ ? rect.right() - kButtonTrailing : button.left() - 8);
  const QFont font = DefaultStyle::systemFont(16);
  const QFontMetricsF metrics(font);
  painter->setFont(font);
  qreal badgeWidth = 0;
  if (!positionHidden_ && !positionText_.isEmpty()) {
    badgeWidth = metrics.horizontalAdvance(positionText_) + 8;
    painter->setPen(StyleUtil::colorWithHex(kBadgeColor));
    painter->drawText(QRectF(right - badgeWidth, rect.top(), badgeWidth, rect.height()),
                      Qt::AlignRight | Qt::AlignVCenter, positionText_);
  }
  const QRectF nameBox(x, rect.top(), std::max<qreal>(0, right - badgeWidth - x), rect.height());
  painter->setPen(StyleUtil::colorWithHex(kNameColor));
  painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                    metrics.elidedText(name_, Qt::ElideRight, nameBox.width()));
  painter->fillRect(QRectF(x, rect.bottom(), rect.right() - x, 1), StyleUtil::colorWithHex(kLineColor));
  painter->restore();
}
