#pragma once
// The row of one person or contact tag in the group and tag windows (members, creation,
// invitation, banned members): a round avatar (picture, fixed picture or an initial on a coloured
// disc), the name, a role badge that the owning window fills in, a small button at the right end
// (remove, or the row menu) and a divider. A plain object that the list binds and paints per row
// (GroupMemberTable); the list hit-tests the button and the row and reports through the
// delegate. A photo that arrives later is applied only while `key` still names its contact.
// GUI thread only.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <variant>

#include "core/rooms/Contact.h"
#include "core/rooms/Tag.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowAvatarState.h"

class QPainter;
class GroupMemberCellView;

// Both optional: the default does nothing.
class GroupMemberCellViewDelegate {
 public:
  virtual ~GroupMemberCellViewDelegate() = default;
  // The right-end button was pressed.
  virtual void groupMemverCellDeleteBtnAction(GroupMemberCellView* cell) { (void)cell; }
  // The row was clicked anywhere else.
  virtual void groupMemberCellViewAction(GroupMemberCellView* cell) { (void)cell; }
};

class GroupMemberCellView : public RowAvatarState {
 public:
  static constexpr int kRowHeight = 60;
  static constexpr int kAvatarSize = 40;
  static constexpr int kAvatarSideDefault = 16;
  static constexpr int kAvatarSideType1 = 10;
  static constexpr int kButtonSize = 24;
  static constexpr int kButtonTrailing = 16;
  static inline const QString kNameColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
  static inline const QString kBadgeColor = QStringLiteral(DNMR_HEX_SECONDARY_TEXT);
  static inline const QString kLineColor = QStringLiteral(DNMR_HEX_SEPARATOR);
  static inline const QString kCloseImage = QStringLiteral("icon_sign_close");
  static inline const QString kMenuImage = QStringLiteral("ic_menu");
  static inline const QString kOfficialImage = QStringLiteral("offcial_img");
  static inline const QString kTagImage = QStringLiteral("icon_contacts_tag");

  using Record = std::variant<std::monostate, ContactPtr, TagPtr>;

  GroupMemberCellView();
  GroupMemberCellView(const GroupMemberCellView&) = delete;
  GroupMemberCellView& operator=(const GroupMemberCellView&) = delete;
  ~GroupMemberCellView();

  static QString cellReuseIdentifier() { return QStringLiteral("GroupMemberCellView"); }

  // A contact or a tag; anything else (or a null record) is ignored and not stored. `selected`
  // changes nothing in the row. `picture`: a picture the owner already holds for the contact
  // (the signed-in account's own photo); null when none.
  void setData(const Record& record, bool selected, const QImage& picture = QImage());
  void setContactData(const ContactPtr& contact, bool selected, const QImage& picture = QImage());
  void setTagData(const TagPtr& tag, bool selected);
  // The row as a fresh one: no picture, name, initials or key; the button shown. The badge stays.
  void prepareForReuse();

  // YES: the pointing hand over the row; NO: the arrow. A click is reported either way.
  void enableFakeButtonCursor(bool enable) { fakeButtonPointingHand_ = enable; }
  // The button's and the row's actions: the delegate is told with this row.
  void deleteBtnAction();
  void onFakeButton();

  GroupMemberCellViewDelegate* delegate = nullptr;
  // Layout variant; 1 brings the avatar's sides to 10 points.
  int type = 0;
  // Set by the list when it binds the row: the row's index in the shown array.
  int row = -1;

  // The badge and the right-end button, set by the owning window after setData.
  void setPositionText(const QString& text) { positionText_ = text; }
  void setPositionHidden(bool hidden) { positionHidden_ = hidden; }
  void setDeleteBtnHidden(bool hidden) { deleteBtnHidden_ = hidden; }
  void setDeleteBtnImage(const QString& name) { deleteBtnImage_ = name; }

  // The photo of a photo key, loaded off the GUI thread; `done` may run on any thread, with a
  // null image when there is none. Unset: the avatar loader's locally stored photos.
  using PhotoLoader = std::function<void(const QString& photoKey, std::function<void(const QImage&)> done)>;
  static void setPhotoLoader(PhotoLoader loader);
  // Told on the GUI thread when a late photo came (applied: for the contact the row shows now).
  std::function<void(const QString& key, bool applied)> avatarArrived;

  // Where the button and the avatar lie in a row drawn into `rect`.
  QRect deleteBtnRect(const QRect& rect) const;
  QRect avatarRect(const QRect& rect) const;
  void paint(QPainter* painter, const QRect& rect) const;

  // What the row shows.
  const Record& data() const { return data_; }
  const QString& key() const { return key_; }
  const QString& nameText() const { return name_; }
  const QString& toolTip() const { return toolTip_; }
  const QString& positionText() const { return positionText_; }
  bool positionHidden() const { return positionHidden_; }
  bool deleteBtnHidden() const { return deleteBtnHidden_; }
  const QString& deleteBtnImage() const { return deleteBtnImage_; }
  bool fakeButtonPointingHand() const { return fakeButtonPointingHand_; }
  int avatarSide() const { return type == 1 ? kAvatarSideType1 : kAvatarSideDefault; }

 private:
  void loadPhoto(const QString& photoKey, const QString& expectedKey);
  void latePhoto(const QString& expectedKey, const QImage& image);

  // Late photos hold this weakly: a row gone by then is not touched.
  std::shared_ptr<GroupMemberCellView*> self_;

  Record data_;
  QString key_;
  QString name_;
  QString toolTip_;
  QString positionText_;
  bool positionHidden_ = true;
  bool deleteBtnHidden_ = false;
  QString deleteBtnImage_ = kCloseImage;
  bool fakeButtonPointingHand_ = false;
};
