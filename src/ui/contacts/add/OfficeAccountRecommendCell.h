#pragma once
// The row of the add-contact window's recommendation list: a round picture (or the group's
// initials), a badge and the name of one recommended official account or official group. A plain
// object, not a widget: the list's item delegate refills one for each row it paints
// (prepareForReuse, then setAccount or setGroup) and paints it. A picture that arrives later is
// applied only while `reuseKey` still names the item it was asked for. GUI thread only.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowAvatarState.h"

class QPainter;

class OfficeAccountRecommendCell : public RowAvatarState {
 public:
  static constexpr int kRowHeight = 64;
  static constexpr int kAvatarSize = 40;
  static inline const QString kNameColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
  static inline const QString kDefaultBadge = QStringLiteral("icon_addcontacts_official_active");
  static inline const QString kProductBadge = QStringLiteral("icon_sign_official_brisvane");
  static inline const QString kPlaceholder = QStringLiteral("offcial_img");

  OfficeAccountRecommendCell();
  ~OfficeAccountRecommendCell();
  OfficeAccountRecommendCell(const OfficeAccountRecommendCell&) = delete;
  OfficeAccountRecommendCell& operator=(const OfficeAccountRecommendCell&) = delete;

  static QString cellReuseIdentifier() { return QStringLiteral("OfficeAccountRecommendCell"); }

  // The picture of a photo key: one in memory at once, else a null image, with `arrived` called
  // later on the GUI thread (with a null image when there is none). The avatar loader's row
  // pictures unless replaced; an empty provider goes back to those.
  using AvatarArrived = std::function<void(const QImage& image)>;
  using AvatarImageProvider = std::function<QImage(const QString& photoKey, AvatarArrived arrived)>;
  static void setAvatarImageProvider(AvatarImageProvider provider);

  // The look a fresh cell gets, and what a reused one goes back to.
  void awakeFromNib();
  void prepareForReuse();
  void setAccount(const ContactPtr& account);
  void setGroup(const GroupInfoPtr& group);

  // Draws the row into `rect` (its background belongs to the row view).
  void paint(QPainter* painter, const QRect& rect) const;

  // Told when a late picture was applied, so that the list repaints.
  std::function<void(const QString& reuseKey)> avatarArrived;

  // The group's initials: the first two characters of the name, its one character, or "G".
  static QString groupInitials(const QString& groupName);

  // --- What the row shows ---
  const QString& reuseKey() const { return reuseKey_; }
  const QString& nameText() const { return nameText_; }
  const QString& badgeImageName() const { return badgeImageName_; }

 private:
  void showGroupInitials(const GroupInfo& group);
  QImage request(const QString& photoKey, std::function<void(const QImage&)> late);

  // Late pictures hold this weakly: a cell gone by then is not touched.
  std::shared_ptr<OfficeAccountRecommendCell*> self_;
  QString reuseKey_;
  QString nameText_;
  QString badgeImageName_;
};
