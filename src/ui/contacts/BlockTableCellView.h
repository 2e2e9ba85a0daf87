#pragma once
// The row of the settings window's list of blocked contacts and groups: a round avatar (picture,
// official picture or letters) with a group badge, the name, and an edit button that asks the
// list's owner for the row's actions. A plain object that the blocked list's item delegate binds
// and paints per row; the list hit-tests the edit button (editButtonRect) and calls
// onSettingButton. A late picture is applied only while `key` still names its record. GUI thread.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <variant>

#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowAvatarState.h"

class BlockTableCellView;
class QPainter;

class BlockTableCellViewDelegate {
 public:
  virtual ~BlockTableCellViewDelegate() = default;
  virtual void onBlockTableCellEditButton(BlockTableCellView* cell) = 0;
};

class BlockTableCellView : public RowAvatarState {
 public:
  static constexpr int kRowHeight = 64;
  static constexpr int kAvatarSize = 40;
  static constexpr int kBadgeSize = 17;
  static inline const QString kNameColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
  static inline const QString kEditBackground = QStringLiteral(DNMR_HEX_SOFT_FILL);
  static inline const QString kEditTitleColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
  static inline const QString kGroupBadgeImage = QStringLiteral("badge_identity_avatar_group_default_17_light");
  static inline const QString kOfficialImage = QStringLiteral("offcial_img");

  using Record = std::variant<ContactPtr, GroupInfoPtr>;

  BlockTableCellView();
  BlockTableCellView(const BlockTableCellView&) = delete;
  BlockTableCellView& operator=(const BlockTableCellView&) = delete;

  static QString cellReuseIdentifier() { return QStringLiteral("BlockTableCellView"); }

  // Stores the record, hides the group badge, then shows it as a contact or a group.
  void setData(const Record& record);
  // The edit button's action: the delegate is told with this cell.
  void onSettingButton();

  // The picture of a photo key, as for the contact rows: at once when in memory, else later
  // through `arrived`. Registered by the file-transfer work; until then letters only.
  using AvatarArrived = std::function<void(const QImage& image)>;
  using AvatarImageProvider = std::function<QImage(const QString& photoKey, AvatarArrived arrived)>;
  static void setAvatarImageProvider(AvatarImageProvider provider);
  std::function<void(const QString& key, bool applied)> avatarArrived;

  BlockTableCellViewDelegate* delegate = nullptr;

  // The edit button's place in a row drawn at `rect`.
  static QRect editButtonRect(const QRect& rect);
  // The same, widened to fit its title.
  static QRect editButtonRect(const QRect& rect, const QString& title);
  void paint(QPainter* painter, const QRect& rect) const;

  // What the row shows.
  const Record& cellData() const { return cellData_; }
  const QString& key() const { return key_; }
  const QString& nameText() const { return name_; }
  const QString& toolTip() const { return toolTip_; }
  bool groupBadgeHidden() const { return groupBadgeHidden_; }
  QString editTitle() const;

 private:
  void setContactData(const ContactPtr& contact);
  void setGroupData(const GroupInfoPtr& group);
  QImage requestAvatar(const QString& photoKey, const QString& expectedKey);
  void lateAvatarArrived(const QString& expectedKey, const QImage& image);

  std::shared_ptr<BlockTableCellView*> self_;
  Record cellData_;
  QString key_;
  QString name_;
  QString toolTip_;
  bool groupBadgeHidden_ = true;
};
