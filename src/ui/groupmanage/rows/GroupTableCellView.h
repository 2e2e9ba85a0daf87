#pragma once
// The row of one group in group lists (the sub-group list among them): the photo with a badge for
// the kind of group, the name with the member count, marks for official groups, private sub-groups
// and sub-groups the user administers, and a check box in edit mode. Lists of groups and people
// (the failed forward targets) fill it with a contact too: photo or initials, name, official mark.
// It does no server or database work: the host fills it. GUI thread only.
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>

#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"

class NameAvatarView;
class QLabel;

namespace grouprows {

class GroupTableCellView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 64;
  static QString cellReuseIdentifier() { return QStringLiteral("GroupTableCellView"); }

  explicit GroupTableCellView(QWidget* parent = nullptr);
  ~GroupTableCellView() override;

  QLabel* groupImageView = nullptr;  // the badge
  QLabel* avatarImageView = nullptr;
  QLabel* nameLabel = nullptr;
  QLabel* officialIconImageView = nullptr;
  QLabel* checkImageView = nullptr;
  QWidget* privateSubGroupTagView = nullptr;
  QLabel* privateSubGroupLabel = nullptr;
  QLabel* subGroupAdminLabel = nullptr;
  NameAvatarView* nameAvatarContentView = nullptr;

  // The group id of the row shown: a photo that arrives for another group is dropped.
  QString key;
  bool avatarImageSetup = false;
  bool isEditMode = false;
  bool selected = false;

  void setData(const GroupInfoPtr& group, bool selected);
  // A person's row: no kind badge, no member count.
  void setData(const ContactPtr& contact, bool selected);
  // Name, tooltip and the edit-mode layout only.
  void setData(const GroupInfoPtr& group);
  void setSelected(bool selected);
  void setIsEditMode(bool editMode) { isEditMode = editMode; }
  void showOfficialIconImageView(bool show, bool isBrisvaneOfficial);
  void prepareForReuse();

  // What the row shows now (for the host's and tests' eyes).
  QString badgeImageName() const { return badgeImageName_; }
  QString checkImageName() const { return checkImageName_; }
  QString officialIconName() const { return officialIconName_; }
  QString initials() const;
  bool initialsShown() const;
  int nameLeadingConstant() const { return nameLeading_; }
  int avatarLeadingConstant() const { return avatarLeading_; }
  int privateTagWidth() const { return privateTagWidth_; }
  int privateTagCenterYOffset() const { return privateTagCenterY_; }
  QImage shownPhoto() const { return photo_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showBadge(const QString& name);
  void showPhoto(const QImage& image);
  // Initials on the colour, then the photo of the key once it is at hand.
  void showAvatar(const QString& photoKey, const QString& initials, const QColor& color);
  void setInitialsSize(int pixels);
  void place();

  QString badgeImageName_;
  QString checkImageName_;
  QString officialIconName_;
  QImage photo_;
  int nameLeading_ = 4;
  int avatarLeading_ = 16;
  int privateTagWidth_ = 0;
  int privateTagCenterY_ = 0;
  std::shared_ptr<GroupTableCellView*> alive_ = std::make_shared<GroupTableCellView*>(this);
};

}  // namespace grouprows
