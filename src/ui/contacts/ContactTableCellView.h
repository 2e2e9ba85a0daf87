#pragma once
// The row of the contact, group and tag lists (and of the mention pickers, search and the like
// list): a round avatar (picture, fixed picture or coloured letters), the name, an optional second
// line (matching tag names, the user's note, or the status text) and an official badge. A plain
// object, not a widget: a list's item delegate refills one for each row it paints
// (prepareForReuse, then setData) and paints it. Pictures that arrive later are applied only while
// `key` still names the record they were asked for. GUI thread only.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <variant>

#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/rooms/Tag.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/RowAvatarState.h"

class QPainter;

class ContactTableCellView : public RowAvatarState {
 public:
  static constexpr int kRowHeight = 64;
  static constexpr int kAvatarSize = 40;
  static constexpr int kMentionAvatarSize = 28;
  static constexpr int kAvatarLeading = 16;
  // Name leading with and without the badge; the note line's extra room for its icon.
  static constexpr int kLeadingWithBadge = 24;
  static constexpr int kLeadingWithoutBadge = 8;
  static constexpr int kStatusLeadingAfterReuse = 10;
  static constexpr int kRemarkIconRoom = 20 + 8;

  static inline const QString kNameColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
  static inline const QString kStatusColor = QStringLiteral(DNMR_HEX_SECONDARY_TEXT);
  static inline const QString kTagPrefixColor = QStringLiteral(DNMR_HEX_INK_FAINT);
  static inline const QString kTagNameColor = QStringLiteral(DNMR_HEX_ACCENT);
  static inline const QString kMentionSelectedColor = QStringLiteral(DNMR_HEX_SELECTED_BACKGROUND);
  static inline const QString kRemarkImage = QStringLiteral("ic_card_noted 20");
  static inline const QString kOfficialProductImage = QStringLiteral("icon_sign_official_brisvane");
  static inline const QString kOfficialImage = QStringLiteral("icon_addcontacts_official_active");
  static inline const QString kMentionAllImage = QStringLiteral("ic_mantion_all");
  static inline const QString kBotImage = QStringLiteral("offcial_img");
  static inline const QString kHideoutImage = QStringLiteral("icon_contacts_personal");

  ContactTableCellView();
  ~ContactTableCellView();
  ContactTableCellView(const ContactTableCellView&) = delete;
  ContactTableCellView& operator=(const ContactTableCellView&) = delete;

  static QString cellReuseIdentifier() { return QStringLiteral("ContactTableCellView"); }

  // --- Filling ---
  // A Contact, GroupInfo or Tag to its filling operation; a null record changes nothing.
  using Record = std::variant<ContactPtr, GroupInfoPtr, TagPtr>;
  void setData(const Record& record);
  // The same; `selected` is not used by this cell.
  void setData(const Record& record, bool selected);
  void setContactData(const ContactPtr& contact);
  void setGroupData(const GroupInfoPtr& group);
  void setTagData(const TagPtr& tag);
  // The mention pickers: no status text, the name from the edit name, display name or account
  // name (the first that is not null), a 28-point avatar. Writes both into the contact.
  void setDataUseMentionMode(const ContactPtr& contact);
  // Set by the global search before the record: turns on the matching tag-name line. Null: none.
  void setSearchText(const QString& text) { searchText_ = text; }
  void setMentioningSelected(bool selected) { mentioningSelected_ = selected; }
  void showOfficialIconImageView(bool show, bool isBrisvaneOfficial);
  void prepareForReuse();

  // The tag-name line: "<localized Tag>: " then the names; the prefix and the names each
  // coloured at the first place their text occurs in the line.
  struct StyledLine {
    QString text;
    struct Run {
      int start = 0;
      int length = 0;
      QColor color;
    };
    QList<Run> runs;
    int fontSize = 12;
  };
  static StyledLine createTagNameAttrString(const QString& tagNames);

  // Draws the row into `rect` (its background belongs to the row view).
  void paint(QPainter* painter, const QRect& rect) const;

  // --- Seams ---
  // The picture of a photo key: answers at once with one in memory, else a null image and may
  // load it, calling `arrived` later on the GUI thread. Registered by the file-transfer work;
  // until then rows show letters and fixed pictures only. Empty: unregisters.
  using AvatarArrived = std::function<void(const QImage& image)>;
  using AvatarImageProvider = std::function<QImage(const QString& photoKey, AvatarArrived arrived)>;
  static void setAvatarImageProvider(AvatarImageProvider provider);
  // Told when a late picture arrives (applied: for the record the cell shows now).
  std::function<void(const QString& key, bool applied)> avatarArrived;

  // The product's own official account: the deployment's "officialAccountName", ignoring case.
  static bool isProductOfficialAccount(const Contact& contact);

  // --- What the row shows ---
  const QString& key() const { return key_; }
  const QString& searchText() const { return searchText_; }
  bool mentioningSelected() const { return mentioningSelected_; }
  const QString& nameText() const { return nameText_; }
  const QString& topNameText() const { return topNameText_; }
  const StyledLine& statusLine() const { return statusLine_; }
  bool nameLabelHidden() const { return nameHidden_; }
  bool topNameLabelHidden() const { return topNameHidden_; }
  bool statusLabelHidden() const { return statusHidden_; }
  bool remarkIconHidden() const { return remarkHidden_; }
  bool officialIconHidden() const { return officialHidden_; }
  const QString& officialIconImageName() const { return officialImageName_; }
  int nameLabelConstraints() const { return nameLabelConstraint_; }
  int topLabelLeading() const { return topLabelLeading_; }
  int statusMessageLeading() const { return statusMessageLeading_; }
  const QString& toolTip() const { return toolTip_; }
  int avatarSize() const { return avatarSize_; }

 private:
  void setSecondLine(const StyledLine& line);
  void setPlainSecondLine(const QString& text);
  void noSecondLine();
  QImage requestAvatar(const QString& photoKey, const QString& expectedKey);
  void lateAvatarArrived(const QString& expectedKey, const QImage& image);
  QString matchingTags(const QStringList& tagNames) const;

  // Late pictures hold this weakly: a cell gone by then is not touched.
  std::shared_ptr<ContactTableCellView*> self_;

  QString key_;
  QString searchText_;
  bool mentioningSelected_ = false;

  QString nameText_;
  QString topNameText_;
  StyledLine statusLine_;
  bool nameHidden_ = false;
  bool topNameHidden_ = true;
  bool statusHidden_ = true;
  bool remarkHidden_ = true;
  bool officialHidden_ = true;
  QString officialImageName_;
  int nameLabelConstraint_ = kLeadingWithoutBadge;
  int topLabelLeading_ = kLeadingWithoutBadge;
  int statusMessageLeading_ = kLeadingWithoutBadge;
  QString toolTip_;
  int avatarSize_ = kAvatarSize;
};
