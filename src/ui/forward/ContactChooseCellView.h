#pragma once
// One entry row of the contact and group chooser (and of the lists that pick members and tags):
// a round avatar (picture, fixed picture or initials), a group badge, the name with an official
// mark, and a check box. A plain object that the list's item delegate binds and paints for each
// row on screen (no widget per row). Pictures that arrive later are applied only while `key`
// still names the entry they were asked for.
#include <QColor>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

#include "ui/forward/ChooseContactData.h"
#include "ui/foundation/Palette.h"

class QPainter;
class Tag;

class ContactChooseCellView;

// ContactChooseCellViewDelegate: told when the cell's check box is clicked.
class ContactChooseCellViewDelegate {
 public:
  virtual ~ContactChooseCellViewDelegate() = default;
  virtual void contactChooseCellCheckBoxBtnAction(ContactChooseCellView* cell) = 0;
};

class ContactChooseCellView {
 public:
  static constexpr int kRowHeight = 64;
  static constexpr int kAvatarSize = 40;
  static constexpr int kAvatarLeading = 16;
  static constexpr int kCheckBoxSize = 20;
  static constexpr int kCheckBoxTrailing = 16;
  static constexpr int kBadgeSize = 17;
  static constexpr int kOfficialIconSize = 14;
  static constexpr int kOfficialIconLeading = 8;
  static constexpr int kNameLeadingWithIcon = 26;
  static constexpr int kNameLeading = 10;
  static constexpr int kNameFontSize = 14;
  static inline const QString kNameColor = QStringLiteral(DNMR_HEX_INK_STRONG);
  static inline const QString kCheckOffImage = QStringLiteral("icon_sign_radiobutton_off");
  static inline const QString kCheckOnImage = QStringLiteral("icon_login_radiobutton_on");
  static inline const QString kOfficialImage = QStringLiteral("offcial_img");
  static inline const QString kPersonalImage = QStringLiteral("icon_contacts_personal");
  static inline const QString kTagImage = QStringLiteral("icon_contacts_tag");
  static inline const QString kOfficialIconService = QStringLiteral("icon_sign_official_brisvane");
  static inline const QString kOfficialIconOther = QStringLiteral("icon_addcontacts_official_active");

  ContactChooseCellView() = default;
  ContactChooseCellView(const ContactChooseCellView&) = delete;
  ContactChooseCellView& operator=(const ContactChooseCellView&) = delete;

  static QString cellReuseIdentifier() { return QStringLiteral("ContactChooseCellView"); }

  // The row shows nothing: picture, name, initials, badge and key cleared, no official mark.
  void prepareForReuse();

  // A contact or a group (or, for the tag lists, a tag).
  void setData(const choose::Entry& entry, bool selected);
  void setContactData(const std::shared_ptr<Contact>& contact, bool selected);
  void setGroupData(const std::shared_ptr<GroupInfo>& group, bool selected);
  void setTagData(const std::shared_ptr<Tag>& tag, bool selected);
  void hideSelectButton(bool hide) { checkBoxHidden_ = hide; }
  void showOfficialIconImageView(bool show, bool isBrisvaneOfficial);
  // The check box's click: the delegate is told with this cell.
  void checkBoxAction();

  ContactChooseCellViewDelegate* delegate = nullptr;
  QString key;
  bool avatarImageSetup = false;

  // What the row shows.
  QString nameText() const { return name_; }
  QString toolTip() const { return toolTip_; }
  QString avatarImageName() const { return avatarImageName_; }
  const QImage& avatarImage() const { return avatarImage_; }
  bool initialsShown() const { return initialsShown_; }
  QString initials() const { return initials_; }
  QColor initialsColor() const { return initialsColor_; }
  QString badgeImageName() const { return badgeImageName_; }
  bool officialIconShown() const { return officialIconShown_; }
  QString officialIconName() const { return officialIconName_; }
  int nameLeading() const { return nameLeading_; }
  bool checked() const { return checked_; }
  bool checkBoxHidden() const { return checkBoxHidden_; }

  // Where the check box lies in a row drawn into `rect`.
  static QRect checkBoxRect(const QRect& rect);
  void paint(QPainter* painter, const QRect& rect) const;

  // --- Seams ---
  // The picture of a photo key: answers at once with a picture in memory, else with a null image
  // and may call `arrived` once later on the GUI thread. Registered by the file-transfer work;
  // until then rows show initials and fixed pictures only.
  using AvatarArrived = std::function<void(const QImage& image)>;
  using AvatarImageProvider = std::function<QImage(const QString& photoKey, AvatarArrived arrived)>;
  static void setAvatarImageProvider(AvatarImageProvider provider);
  // Told when a late picture was applied to the row still showing `key`, so the list repaints.
  std::function<void(const QString& key)> avatarArrived;

 private:
  void loadAvatar(const QString& photoKey);
  void applyArrivedAvatar(const QString& expectedKey, const QImage& image);

  QString name_;
  QString toolTip_;
  QString avatarImageName_;
  QImage avatarImage_;
  bool initialsShown_ = false;
  QString initials_;
  QColor initialsColor_;
  QString badgeImageName_;
  bool officialIconShown_ = false;
  QString officialIconName_;
  int nameLeading_ = kNameLeading;
  bool checked_ = false;
  bool checkBoxHidden_ = false;
  // Shared with pending picture callbacks so that a cell gone by then is not touched.
  std::shared_ptr<ContactChooseCellView*> alive_ = std::make_shared<ContactChooseCellView*>(this);
};

// The chooser's section header: the section's title and whether it is collapsed, drawn above
// its rows as every collapsible list's header (30 high in the full chooser; a header drawn 0.01
// high shows nothing).
class GroupTableHeadView {
 public:
  static constexpr int kHeight = 30;
  static QString identifier() { return QStringLiteral("GroupTableHeadView"); }

  QString headerLabel;
  bool isCollapsed = false;

  void paint(QPainter* painter, const QRect& rect) const;
};
