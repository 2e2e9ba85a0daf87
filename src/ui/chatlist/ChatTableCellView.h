#pragma once
// The row of every list of conversations (the chat list, its edit mode, the global search): what
// one row shows, and its painting. It is a plain object, not a widget: a list's item delegate
// keeps one, refills it for each row it paints (prepareForReuse, then the filling operations)
// and paints it, so ten thousand rooms cost no widgets.
//
// Where the code lives: the view state, reuse, select mode, official mark, the one-to-one and
// broadcast-list rows and the avatar loading in ChatTableCellView.cpp; the group row in
// ChatTableCellViewGroup.cpp; the search rows in ChatTableCellViewSearch.cpp; the preview texts
// by message kind in ChatTableCellViewPreview.cpp; the painting in ChatTableCellViewPaint.cpp.
//
// Everything runs on the GUI thread. Filling reads only the record fields already loaded, with
// one exception: a system notice (kind 4) names members through Announce, which may look a name
// up in the account's read-only pool; each message's notice text is worked out once and kept.
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "core/chatlist/ChatListRow.h"
#include "core/database/records/MessageProtocol.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/rooms/Tag.h"
#include "ui/foundation/RowAvatarState.h"

class ChatTableViewCellDisplayNameDelegate;
class FeatureControl;
class QPainter;

class ChatTableCellView : public RowAvatarState {
 public:
  // Geometry of a row (points).
  static constexpr int kRowHeight = 64;
  static constexpr int kAvatarSize = 44;
  static constexpr int kNameLeadingWithOfficialIcon = 32;
  static constexpr int kNameLeadingWithoutOfficialIcon = 12;
  static constexpr int kAvatarLeadingInSelectMode = 60;
  static constexpr int kAvatarLeading = 10;

  // The edition switches a row reads.
  struct Features {
    bool disableDraftSync = true;
    bool showNeedDecodeMsg = true;
    static Features from(const FeatureControl& control);
  };

  // A span of the preview line drawn in a colour of its own (the search highlight).
  struct ColoredRange {
    int start = 0;
    int length = 0;
    QColor color;
  };

  ChatTableCellView();
  ~ChatTableCellView();
  ChatTableCellView(const ChatTableCellView&) = delete;
  ChatTableCellView& operator=(const ChatTableCellView&) = delete;

  static QString cellReuseIdentifier() { return QStringLiteral("ChatTableCellView"); }

  // --- Filling ---
  // A room, a group or a broadcast list to its filling operation; a null record changes nothing.
  // `selected` (the row is the list's selected row) is not used by any filling operation.
  void setData(const chatlist::ChatListRow& row, bool selected);
  void setDataUseChatRoom(const ChatRoomPtr& room, bool selected);
  void setDataUseGroup(const GroupInfoPtr& group, bool selected);
  void setDataUseTag(const TagPtr& tag, bool selected);

  // --- Search rows (after setData, or alone for one matching message) ---
  // A conversation with `count` matching messages: one is shown as `only` (null while it is read),
  // more are counted.
  void setSearchMatches(qsizetype count, const std::shared_ptr<MessageProtocol>& only, const QString& searchText);
  void setSearchMessage(const std::shared_ptr<MessageProtocol>& message, const QString& searchText);
  // The group's searchResultContacts hold ContactPtr values; the first one is shown.
  void setSearchGroupData(const GroupInfoPtr& group);

  // --- State ---
  void prepareForReuse();
  void showOfficialIconImageView(bool show, bool isBrisvaneOfficial);
  void setSelectMode(bool selectMode);
  void setSelected(bool selected);
  // Not owned; the owner clears it before the delegate goes.
  void setDisplayNameDelegate(ChatTableViewCellDisplayNameDelegate* delegate) { displayNameDelegate_ = delegate; }
  ChatTableViewCellDisplayNameDelegate* displayNameDelegate() const { return displayNameDelegate_; }
  void setFeatures(const Features& features) { features_ = features; }
  const Features& features() const { return features_; }

  // Draws the row into `rect` (height kRowHeight): the row background (hover and selection), then
  // the row's content. `favoriteRow` is kept for the list's use; the drawing does not read it.
  void paint(QPainter* painter, const QRect& rect, bool hovered, bool selected, bool favoriteRow);

  // --- Seams ---
  // The picture of a photo key. Answers at once with a picture already in memory, else with a
  // null image; it may then start a load and call `arrived` once, later, on the GUI thread (a
  // null image when nothing could be had). A picture it delivered is answered at once afterwards,
  // and it loads each key once at a time. The file-transfer work registers it; until then rows
  // show initials and fixed pictures only. An empty function unregisters.
  using AvatarArrived = std::function<void(const QImage& image)>;
  using AvatarImageProvider = std::function<QImage(const QString& photoKey, AvatarArrived arrived)>;
  static void setAvatarImageProvider(AvatarImageProvider provider);
  // The line of a kanban event (kinds 900 to 909) naming its actor by `displayName`; registered by
  // the kanban work. Until then the message's own text is shown.
  using KanbanContentSource = std::function<QString(int kind, const QJsonObject& payload, const QString& displayName)>;
  static void setKanbanContentSource(KanbanContentSource source);
  // The line of a note or album event (kinds 710 to 715) seen by `currentAccountName`; registered
  // by the post work. Until then the message's own text is shown.
  using NoteAnnounceSource =
      std::function<QString(int kind, const QJsonObject& payload, const QString& currentAccountName)>;
  static void setNoteAnnounceSource(NoteAnnounceSource source);
  // Told whenever a late picture arrives (applied: it was for the chat the row shows now), so that
  // the list can repaint. Empty: nobody is told.
  void setAvatarArrivedHandler(std::function<void(const QString& key, bool applied)> handler) {
    avatarArrivedHandler_ = std::move(handler);
  }

  // The product's own official account: the deployment's "officialAccountName", compared
  // without regard to case. Never judged from a display name, which anyone can choose.
  static bool isProductOfficialAccount(const Contact& contact);

  // --- What the row shows ---
  const QString& key() const { return key_; }
  bool selectMode() const { return selectMode_; }
  bool selected() const { return selected_; }
  bool favoriteRow() const { return favoriteRow_; }

  // The chat rows name it so; the same as initialsHidden().
  bool isInitialsHidden() const { return initialsHidden_; }

  bool isIdentityBadgeHidden() const { return identityBadgeHidden_; }
  const QString& identityBadgeImageName() const { return identityBadgeImageName_; }
  bool isOfficialIconHidden() const { return officialIconHidden_; }
  const QString& officialIconImageName() const { return officialIconImageName_; }
  int nameLeading() const { return nameLeading_; }
  int avatarLeading() const { return avatarLeading_; }

  const QString& nameText() const { return nameText_; }
  const QString& toolTip() const { return toolTip_; }
  const QString& lastMessageText() const { return lastMessageText_; }
  const QColor& lastMessageColor() const { return lastMessageColor_; }
  const QList<ColoredRange>& lastMessageRanges() const { return lastMessageRanges_; }
  // The picture standing before the preview text (a call record's "answer" or "decline").
  const QString& lastMessageImageName() const { return lastMessageImageName_; }
  const QString& timeText() const { return timeText_; }
  bool isTimeHidden() const { return timeHidden_; }
  const QString& badgeText() const { return badgeText_; }
  bool isBadgeHidden() const { return badgeHidden_; }
  bool isMuteHidden() const { return muteHidden_; }
  bool isBlockHidden() const { return blockHidden_; }
  bool isCheckBoxHidden() const { return checkBoxHidden_; }
  const QString& checkBoxImageName() const { return checkBoxImageName_; }

 private:
  // --- Shared by the filling operations ---
  void setPlainPreview(const QString& text);
  // The line of the kinds both row kinds show alike (album notices through the note source,
  // kind 504's own text, unsupported kinds): false for other kinds.
  bool showCommonNotice(int kind, const MessageProtocol& message, const QString& login);
  void setMessageTime(const MessageProtocol& message);
  void setUnreadBadge(qint64 count);
  void setBadge(const QString& text, bool hidden);
  // The one-to-one row's avatar: by picture, deletion, account kind or initials.
  void setContactAvatar(const ContactPtr& contact);
  void setIdentityBadge(const QString& imageName);
  bool showDraft(const QString& draftText, std::optional<double> draftTime);
  // Asks the provider for the photo key's picture; a late one is applied only while the row
  // still shows `expectedKey`.
  QImage requestAvatar(const QString& photoKey, const QString& expectedKey);
  void lateAvatarArrived(const QString& expectedKey, const QImage& image);
  // The search highlight: the match text of the message with the search text coloured.
  void highlightSearch(const MessageProtocol& message, const QString& displayText, const QString& searchText);

  // --- One-to-one previews (ChatTableCellViewPreview.cpp) ---
  void setChatPreview(const Chat& message, const ContactPtr& contact);
  void setAnnouncePreview(const Announce& announce);
  // --- Group previews (ChatTableCellViewGroup.cpp) ---
  void setGroupPreview(const GroupInfoPtr& group, const GroupChat& message);
  QString groupSenderName(GroupInfo& group, const QString& sender) const;

  ChatTableViewCellDisplayNameDelegate* displayNameDelegate_ = nullptr;
  Features features_;
  std::function<void(const QString&, bool)> avatarArrivedHandler_;
  // Late pictures hold this weakly: a row gone in between is not touched.
  std::shared_ptr<ChatTableCellView*> self_;

  QString key_;
  bool selectMode_ = false;
  bool selected_ = false;
  bool favoriteRow_ = false;

  bool identityBadgeHidden_ = true;
  QString identityBadgeImageName_;
  bool officialIconHidden_ = true;
  QString officialIconImageName_;
  int nameLeading_ = kNameLeadingWithoutOfficialIcon;
  int avatarLeading_ = kAvatarLeading;

  QString nameText_;
  QString toolTip_;
  QString lastMessageText_;
  QColor lastMessageColor_;
  QList<ColoredRange> lastMessageRanges_;
  QString lastMessageImageName_;
  QString timeText_;
  bool timeHidden_ = false;
  QString badgeText_;
  bool badgeHidden_ = true;
  bool muteHidden_ = true;
  bool blockHidden_ = true;
  bool checkBoxHidden_ = true;
  QString checkBoxImageName_;
};
