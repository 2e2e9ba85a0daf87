#pragma once
// The chat view of one group or anonymous group. Shown in the main window's right-hand pane or
// alone in a separate chat window; the opener makes it, re-reads the group row, gives it the
// group (and, for a search result, the message to open at), sets the delegate and places it.
//
// Where the code lives:
//   GroupIMViewController.cpp            construction, the rows' heights, release
//   GroupIMViewControllerLayout.cpp      dressing of the views, the header, the input bar
//   GroupIMViewControllerLife.cpp        loading and showing; the observers by moment
//   GroupIMViewControllerRead.cpp        read marking, the draft's sync topic, the share link
//   GroupIMViewControllerScroll.cpp      step two of a jump, the go-down button's place
//   GroupIMViewControllerSpeak.cpp       speaking limits, the placeholder, the suspended notice
//   GroupIMViewControllerLive*.cpp       live updates: single changes, batches, arrivals, reads
//   GroupIMViewControllerInput*.cpp      the input's keys and edits, mentions, typing, quote bar
//   GroupIMViewControllerTick.cpp        the 0.5 s refresh tick
//   GroupIMViewControllerSend*.cpp       sending, the send button's text size, the input buttons
//   GroupIMViewControllerBurn.cpp        self-destruct mode, the header's auto-delete item
//   GroupIMViewControllerJoin.cpp        the join bar's events, favourites, appearance reload
//   GroupIMViewControllerKeys.cpp        Esc, the editing mode, a window of its own
// The rest (frame, table, rows, pages, scrolling, hot keys, drafts, menus) is the shared chat view
// core in ui/chat, with the group's answers in GroupSource*.cpp.
//
// GUI thread only. Database reads run off the GUI thread and report back holding the controller
// weakly; only the newest read's answer is applied. Later work goes through
// `GroupIMViewController::Later` (ui/group/GroupViewLater.h).
#include <QFileDialog>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatComposeBar.h"
#include "ui/chat/ChatRowItems.h"
#include "ui/chat/ChatStickerWindow.h"
#include "ui/chat/ChatViewFrame.h"
#include "ui/chat/ChatViewLater.h"
#include "ui/chat/IMHeadView.h"
#include "ui/chat/IMSelectMessageView.h"
#include "ui/chat/IMTableView.h"
#include "ui/chat/MemberInfoGroupDelegate.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/group/GroupIMViewRows.h"
#include "ui/group/GroupMentionListView.h"
#include "ui/group/GroupSource.h"
#include "ui/group/GroupSpeakLimits.h"
#include "ui/group/GroupTypingIndicator.h"
#include "ui/group/GroupViewLater.h"
#include "ui/shell/CustomTittleWindowController.h"

class BoardCursorButton;
class IMDateTipView;
class IMTextView;
class QLabel;
class SendMsgButton;
namespace foundation {
class LayerView;
}

class GroupSuspendTipView;
class GroupCellEvents;
class GroupReactions;
class GroupMessageMenu;
class GroupMessageOps;
class GroupPins;
class GroupAdminActions;
class GroupHeadMenu;
class ChatDroppedFiles;
class IMSelectMessageView;
class Contact;
class GroupRead;

class ChatPostList;

class GroupIMViewController : public BaseMessageViewController,
                              public chatview::LaterHooks<grouplater::Later>,
                              public GroupRowContext,
                              public GroupSpeakContext,
                              public IMHeadViewDelegate,
                              public MemberInfoGroupDelegate,
                              public chatframe::FrameMembers,
                              public ChatComposeState {
  Q_OBJECT

 public:
  explicit GroupIMViewController(QWidget* parent = nullptr);
  ~GroupIMViewController() override;
  // The decisions of the group's kind, ordinary or anonymous, for the shared parts of the view.
  ConversationSource* source() override;
  // The compose bar every chat view shares (ui/chat/ChatComposeBar.h).
  ChatComposeBar* composeBar() override { return &composeBar_; }

  // ---- Group, identity and creation ----
  // The group shown; set by the opener before the view loads.
  GroupInfoPtr roomInfo_;
  // The view lives in a separate chat window; setting it hides the posts side list.
  bool seperatedInWindow() const { return seperatedInWindow_; }
  void setSeperatedInWindow(bool separated);
  // The acting identity is an administrator of the group.
  bool isAdmin() const override;
  // The invitation text with the short share link, or empty.
  QString shareGroupLink;
  // The speaker is banned from speaking in this group (set at load from the group's ban time).
  bool isBannedSpeaking() const { return speakLimits_->isBannedSpeaking(); }
  void setIsBannedSpeaking(bool banned) { speakLimits_->setIsBannedSpeaking(banned); }
  // Speaking limits, the input's placeholder and the suspended group (GroupIMViewControllerSpeak.cpp).
  GroupSpeakLimits& speakLimits() const { return *speakLimits_; }
  void showToast(const QString& text, const QString& iconType) override;
  void updateInputPlaceHolder() override;
  // A suspended group shows its notice in place of the input and toolbar.
  void groupSuspendUpdateUI();
  GroupSuspendTipView* groupSuspendTipView();

  // ---- Rows and paging ----
  // The paging state and reads are the base's (ui/chat/ChatPager.cpp).
  QList<IMMessageUIModelPtr> rows;
  GroupChatPtr firstUnreadChat;
  GroupChatPtr firstLoadTargetChat;
  GroupChatPtr yellowBGChat;

  // ---- Scrolling ----
  // (Paging, jumps, the date tip and the go-down button are the base's.)
  using BaseMessageViewController::checkIsBottomAndScrollToBottom;
  // Step two of a jump (scrollToChat): the record's row comes to the middle, the window around it
  // loaded first when it is not held. With `animated` the row is highlighted.
  void scrollToRecord(const GroupChatPtr& target, bool animated);
  void updateGoDownButtonPosition() override;

  // ---- Life cycle ----
  void viewDidLoad() override;
  void viewWillAppear() override;
  void viewDidAppear() override;
  QTimer* refreshTimerForTesting() const { return refreshTimer_; }
  bool configedForTesting() const { return configed_; }
  QWidget* groupJoinView() const { return groupjoinview_; }
  // The engine's immediate changes of this group, observed once (GroupIMViewControllerLive.cpp).
  void setupMessageNotification();

  // ---- Read marking, draft and share link ----
  // The chat's window became main: the group is marked read and the read time sent.
  void selectedToRead();
  void becomeMainWindow(QWidget* window);
  // Once, on the first appearance, off the GUI thread.
  void markGroupReadOnFirstAppearance();
  void checkShareLink();
  // The topic the group's draft is synchronised under (the draft itself is the base's).
  static QString draftTopic(qint64 groupId);

  // ---- Layout and header ----
  static constexpr double kTextLineHeight = 18;
  // ---- Posts side list (GroupSourcePosts.cpp; the list is the chat base's) ----
  // The group id in decimal; null without one.
  QString createRoomIDString() const;
  // The header's post button: the preference flipped, the list follows it.
  void onHeadViewPostButton() override;
  // Dressing of the views; `invited` while the account has not joined yet.
  void customUI(bool invited);
  void updateHeadView();
  void showInputToolbar(bool show);
  // The switches of the group the layout reads.
  bool disableBoard();
  bool disablePost();
  bool disableContactShare();
  bool disableSchedule();
  // Header texts: the auto-delete time (seconds; 1261440000 = never) and its tool tip key.
  static constexpr qint64 kKeptForever = 1'261'440'000;
  qint64 autoDeleteSeconds() const;
  static QString disbandDateText(qint64 disbandTimestampMs);
  QString inputText() const { return composeBar_.inputText(); }

  // ---- GroupRowContext ----
  BaseMessageViewController& baseView() override { return *this; }
  QString senderId() const override { return BaseMessageViewController::senderId; }
  std::shared_ptr<GroupInfo> roomInfo() const override { return roomInfo_; }
  QList<IMMessageUIModelPtr>& messages() override { return rows; }
  bool showBubbleColor() const override;
  IMMessageItemDelegate* itemDelegate() override { return this; }
  IMMessageTextItemDelegate* textItemDelegate() override { return this; }

  // ---- Message table (the rest is the chat base's) ----
  double tableViewHeightOfRow(IMTableView* tableView, int row) override;
  QObject* headViewDelegateObject() override { return this; }
  // The view's own window was resized: the input is measured again and the bubbles laid out.
  void onWindowResize();

  // ---- Live updates (GroupIMViewControllerLive*.cpp) ----
  // The engine's notifications ("NOTIFICATION_MESSAGE_UPDATED_IMMEDIATE", "..._UPDATED_MUTLI",
  // "..._INCOMMING_MUTLI"); anything not of this group is ignored.
  void messageUpdated(const platform::Notification& notification);
  // "kConatctDataUpdate": the table is drawn again for id -1 or a member's contact; the contact
  // is read off the GUI thread.
  void contactDataReloadNotify(const platform::Notification& notification);
  // "D_NOTIFICATION_UPDATE_DELETE_TIME" for this group: the header is drawn again.
  void updateRoomDeleteTimerFromNotif(const platform::Notification& notification);
  // Every row's record counts as read; a received read-to-delete record starts its countdown on
  // the network clock, once. The write and the deletion scheduling run off the GUI thread.
  void setUIModelToRead();
  // The first refresh rules of a changed image, video or file record (kinds 2, 6, 8), and the
  // announcement placeholders (103) of a record of kind 102 or 103.
  void refreshImageRow(const GroupChatPtr& chat);
  void refreshVideoRow(const GroupChatPtr& chat);
  void refreshFileRow(const GroupChatPtr& chat);
  void refreshAnnounceRows(const GroupChatPtr& chat);
  // The group's latest message is now at `seconds` (whole seconds since 1970; an earlier time
  // changes nothing): the shown group record follows, as the stored one does, so the speaking
  // frequency's wait counts from it at once.
  void noteGroupLastMessageTime(qint64 seconds);

  // ---- Input, mentions, typing and the refresh tick (GroupIMViewControllerInput*.cpp) ----
  // The input's text view, send button, suggestions and draft clock are the compose bar's
  // (ChatComposeState); the group's source answers its keys (the member list's first), typing
  // notices (groups of at most 100), and pastes: files and pictures sent instead of pasted.
  // After each change of the text: height, typing notice, idle save armed.
  void textDidChange() { composeBar_.textDidChange(); }
  // The caret moved: a mention being typed opens the member list, else sticker suggestions.
  void textViewDidChangeSelection();
  // Replaces the whole text; what follows the user's typing does not run.
  void replaceInputText(const QString& text) { composeBar_.replaceInputText(text); }
  // Mentions: detection on every caret move, the member list and picking from it.
  bool checkMentioning();
  bool mentioningSearching() const { return mentioningSearching_; }
  void setMentioningSearching(bool searching);
  void showMentioningViewWithSearchText(const QString& text);
  void initMentioningTableView();
  void showMentioningView();
  void hideMentioningView();
  void apendContactDisplayNameToTextView(const std::shared_ptr<Contact>& contact);
  void mentioning_tableViewSelectionDidChange(int row);
  int mentioningIndex() const { return mentioningIndex_; }
  void setMentioningIndex(int index);
  bool mentioningListShown() const;
  GroupMentionListView* mentioningTableView() const { return mentioningTableView_; }
  double mentioningTableViewHeightConstraint = 0;
  QList<std::shared_ptr<Contact>> mentioningContactSearchResults;
  // Every member picked from the list since the view loaded, in order, repeats kept.
  QList<std::shared_ptr<Contact>> tempMentionContact;
  // Typing: notices of members, and one step of the indicator per refresh tick.
  void handleGroupTypeingMsgNotify(const platform::Notification& note);
  void typingIndicatorStep();
  const QMap<QString, int>& typingUser() const;
  // The 0.5 s tick while shown: cells' timers, typing, the sticker dot, the idle save.
  void refreshTimer();
  // The quote and edit bar above the input. `editingMode` 3 while an own message is edited.
  IMSelectMessageView* selectMessageView() const { return selectMessageView_; }
  std::shared_ptr<MessageProtocol> selectChat;
  int editingMode = 0;
  void configSelectMessageView();
  void updateSelectMessageViewPosistion();
  void showSelectMessageView(const std::shared_ptr<MessageProtocol>& record,
                             const IMSelectMessageView::MessageObject& messageModel);
  void selectMessageViewOnCloseButton();
  // Names: a member's name in this group, else the shared lookup, else the member list's. The
  // member contacts are read off the GUI thread; until they come a member has the member list's
  // name, and the rows are named again when they come (GroupIMViewControllerNames.cpp).
  QString getDisplayNameFromAccountName(const QString& accountName) override;
  QString getDisplayNameFromGroupChat(const MessageProtocol& record);
  // Late names (contacts' and members') reach the pin bar, the quote bar, the typing line and the
  // reaction tooltips (the rows take them where they come).
  void shownNamesChanged(const QSet<QString>& accounts) override;
  class GroupMemberNames& memberNames();

  // ---- Sending from the input (GroupIMViewControllerSend*.cpp) ----
  // Speaking limit, schedule mode, blank, edit, or a text with quote, mentions and size; then
  // the input empties (a new text's once its row is stored) and the bar closes.
  void onSendButton();
  // The mention list of a text: ["*"] for the all-members mention, else the account names of the
  // picked members whose "@name " it holds.
  QStringList mentionsForText(const QString& text) const;
  // The send button's drag chooses the size of the next message (the compose bar's).
  const std::optional<QFont>& customStyleFont() const { return composeBar_.customStyleFont(); }
  void setCustomStyleFont(const std::optional<QFont>& font) { composeBar_.setCustomStyleFont(font); }
  // Every chat view's sticker button shows whether a picker is open (observed from load to release).
  void addStickerObserver() { composeBar_.addStickerObserver(); }
  void removeStickerObserver() { composeBar_.removeStickerObserver(); }
  // What sending asks of the group sending manager; tests record the calls.
  struct SendCalls {
    // onStored: told (on any thread) whether the text's row was stored.
    std::function<void(const QString& text, qint64 groupId, const std::shared_ptr<MessageProtocol>& quote,
                       const QStringList& mentions, const std::optional<QJsonObject>& style,
                       std::function<void(bool stored)> onStored)>
        sendMessage;
    std::function<void(const GroupChatPtr& edited, const GroupInfoPtr& group, const QString& text)> sendEditMessage;
    std::function<void(const QImage& image, qint64 groupId)> sendPhoto;
    std::function<void(const GroupInfoPtr& group)> sendTypingMsgToGroup;
  };
  static void setSendCallsForTesting(SendCalls calls);
  static SendCalls sendCalls();

  // ---- Hot keys and window (GroupIMViewControllerKeys.cpp; what each key opens is the base's) ----
  // Esc: the base's layers first (a press they take is final), then the member list, the quote
  // or edit bar and the sticker suggestions, all in one press; true only when none was open.
  bool checkShouldCloseChatRoomByESC() override;
  // The send button's drag sets the text size except while an own message is edited (3).
  void setEditingMode(int mode);
  // The group menu's "Open in seperate window": the main window moves the chat to its own.
  void openInWindow();
  // The in-chat search chose a message: a group message is brought into view.
  void onChatroomSearchViewSelectMessageWithChatObject(const std::shared_ptr<MessageProtocol>& object);

  // ---- Self-destruct mode, join bar, favourite, appearance (GroupIMViewControllerBurn.cpp, ...Join.cpp) ----
  // Self-destruct ("burn") mode: how long after being read the user's next messages go, for this
  // group on this device (the lifetime menu and its notice row are the base's).
  bool burnMode() const { return burnMode_; }
  void onBurnTimeSetButton();
  // Off from anywhere (schedule mode, editing) also stores lifetime 0 and adds the off notice
  // when the group had a lifetime; on switches schedule mode off.
  void setBurnMode(bool on);
  // The header's auto-delete item: a lifetime set by the group's admins tells a non-admin why it
  // cannot be changed here.
  void onHeadViewDeleteTimeButton() override;

  // Join bar of an invited account (GroupJoinView events 0 accept, 1 decline, 2 block, 3 members).
  void groupJoinViewEvent(int event, QObject* para1, QObject* para2);
  // The favourite flag of a contact or group sent to the service, off the GUI thread. An object
  // of neither kind sends nothing and never calls `completion`; otherwise `completion` runs on
  // the GUI thread (while the view exists) with true only when the service accepted.
  using FavoriteObject = std::variant<std::monostate, std::shared_ptr<class Contact>, GroupInfoPtr>;
  void updateFavoriteToServer(bool isFavorite, const FavoriteObject& object, std::function<void(bool)> completion);
  // Every row rebuilt from its record (fonts, colours, bubble colours), and the wallpaper.
  void reloadAppearanceSetting();
  // The application stops being active: the draft is stored.
  void willResignActiveNotification();
  // The service calls of the join bar and the favourite; tests record them. Membership
  // completions get the result code (1 success).
  struct JoinCalls {
    using Membership = std::function<void(const GroupInfoPtr& group, std::function<void(qint64 code)> done)>;
    Membership acceptGroup;
    Membership selfLeaveGroup;
    Membership blockGroup;
    // (targets, flag, user id, token, done(error, reply)); done on any thread.
    std::function<void(const QList<QVariantMap>& targets, bool isFavorite, std::optional<qint64> userId,
                       const QString& token,
                       std::function<void(const std::optional<platform::Error>& error, const QJsonValue& reply)> done)>
        changeFavoriteContacts;
  };
  static void setJoinCallsForTesting(JoinCalls calls);
  static JoinCalls joinCalls();

  // ---- Message actions: each part owned by the view, made on first use ----
  GroupCellEvents& cellEvents();
  GroupReactions& reactions();
  GroupMessageMenu& messageMenu();
  GroupMessageOps& messageOps();
  GroupPins& pins();
  GroupAdminActions& adminActions();
  GroupHeadMenu& headMenu();

  // MemberInfoGroupDelegate: a member profile's operations, carried out by adminActions().
  void memberInfoSetAdminStateForContact(const std::shared_ptr<Contact>& contact, bool setAdmin, Done done) override;
  void memberInfoSetBannedStateForContact(const std::shared_ptr<Contact>& contact, bool setBanned, Done done) override;
  void memberInfoKickMemberForContact(const std::shared_ptr<Contact>& contact, Done done) override;

  // ---- Cell events and reactions (GroupCellEvents*.cpp, GroupReactions*.cpp) ----
  // The cells' reports and questions the chat base leaves to this view, handed to cellEvents();
  // album photos report to reactions().
  void tableViewDidClickImageByCell(IMTableCellView* cell) override;
  void tableViewDidClickAvatarImageByCell(IMTableCellView* cell) override;
  void tableViewDidClickNameLabelByCell(IMTableCellView* cell) override;
  void tableViewDidClickFeedbackInfoView(IMTableCellView* cell) override;
  void tableViewDidClickSelectButton(IMTableCellView* cell) override;
  std::optional<QString> getPhotoKey(const QString& accountName, IMTableCellView* cell) override;
  std::optional<QString> getIMVCSenderIdByCell(IMTableCellView* cell) override;
  std::shared_ptr<GroupRead> getGroupReadByCell(IMTableCellView* cell) override;
  CellRoomInfo getRoomInfoByCell(IMTableCellView* cell) override;
  QString tableViewGetFeedbackInfoTooltip(int row) override;
  IMMessageAlbumItemDelegate* albumItemDelegate() override;

  // ---- Message menu, rules and operations (GroupMessageMenu*.cpp, GroupMessageOps*.cpp) ----

  // ---- Pins and admin actions (GroupPins*.cpp, GroupAdminActions*.cpp) ----
  // The owner's chooser is held as the view's chooser window.
  friend class GroupAdminActions;

  // ---- Group menu, wallpaper, dropped files (GroupHeadMenu*.cpp, GroupWallpaper*.cpp, ChatDroppedFiles) ----
  ChatDroppedFiles& droppedFiles();
  // The header's settings menu and kanban button, and the toolbar's contact-card button.
  void onHeadViewSettingButton() override;
  void onHeadViewKanbanButton() override;
  // The header's scheduled count: the group's list (GroupViewSchedule.cpp).
  void onHeadViewScheduleButton() override;
  void onContactInfoButton();
  // The base's windows, then those of the view's own features.
  void closeAllSubWindow() override;
  // How far the members have read (null while none is stored): read when the view loads and again
  // on each "NOTIFICATION_GROUP_READ_UPDATE" of this group; rows read it when drawn.
  std::shared_ptr<GroupRead> groupRead;
  // "D_NOTIFICATION_UPDATE_TABBAR_APPICON_BADGE" and each appearance: the header's kanban dot.
  void onBadgeUpdate();
  // The history export windows, kept for the main window that runs the export.
  QPointer<CustomTittleWindowController> exportChatHistoryWindowViewController;
  QPointer<CustomTittleWindowController> exportChatHistoryProgressWindowViewController;
  QPointer<QWidget> exportChatHistoryViewController;
  QPointer<QWidget> exportChatHistoryProgressViewController;
  void closeExportChatHistoryVC();
  // File drags anywhere over the view show the drop overlay; what is dropped, picked or pasted is
  // sent by its kind.
  void onGlobalDragStart() override;
  void onGlobalDragEnd() override;
  void checkFileTypeAndSendURLs(const QList<QUrl>& fileURLs, const QList<QImage>& images);

  // ---- Reminders on a message (GroupIMViewReminders.cpp) ----
  // "chatroom/%lld/reminder" with the group id: the key of reminders others set in this group.
  QString getReminderKey() const;
  // Not when the edition bars it; else when the group lets members (bit 8 of member_admin_level)
  // or the acting identity is an admin.
  bool canRemindOther() const;
  // Reminding others without the right is refused in an alert; else the base's chooser.
  void remindOthers(const ChatMessageSubject& subject) override;
  // Under the group's "chatroom/%lld/MessageBox" topic.
  void createReminder(std::optional<qint64> duration, std::optional<qint64> frequency) override;

  // ---- Later work ----
  GroupIMViewRows& rowBuilder() { return rowBuilder_; }

 private:
  GroupSource groupSource_{*this};
  AnonymousGroupSource anonymousSource_{*this};
  void buildLayoutViews();
  void layoutViews();
  void removeToolbarButton(BoardCursorButton*& button);
  void showJoinView();
  void registerLoadObservers();
  void registerAppearObservers();

  GroupIMViewRows rowBuilder_;
  bool seperatedInWindow_ = false;
  std::unique_ptr<GroupSpeakLimits> speakLimits_;
  QPointer<GroupSuspendTipView> groupSuspendTipView_;
  bool configed_ = false;
  bool invited_ = false;
  bool firstReadDone_ = false;
  quint64 linkGeneration_ = 0;
  QPointer<QWidget> groupjoinview_;
  // The input's height for its text at the text view's width.
  void measureInput() { composeBar_.remeasure(); }
  QList<Token> loadTokens_;
  Token deleteTimeToken_ = 0;
  Token imMessageUpdateNotificationObject = 0;

  // Live updates' own state.
  void roomChanged();
  void addPin(const GroupChatPtr& pin);
  void reloadPins();
  // Bumped by each re-read of the group row after a room change; only the newest is applied.
  quint64 roomReadGeneration_ = 0;

  // Input's own state.
  void setupInputViews();
  friend class GroupSource;
  ChatComposeBar composeBar_{*this, *this};
  QPointer<GroupMentionListView> mentioningTableView_;
  QPointer<foundation::LayerView> mentioningTopLineView_;
  QPointer<IMSelectMessageView> selectMessageView_;
  bool mentioningSearching_ = false;
  int mentioningIndex_ = 0;
  std::unique_ptr<GroupTypingIndicator> typing_;
  std::shared_ptr<class GroupMemberNames> memberNames_;
  void membersNamed(const QHash<QString, QString>& interimNames);
  void placeTypingDots();
  // The member list and the quote bar above the input, placed with the other views.
  void layoutInputOverlays();

  // Sending's own state.
  // The bar's buttons go to their actions once each (the buttons are made with the layout).
  void connectInputBarButtons();

  // The message action parts (shared: their types stay incomplete here).
  std::shared_ptr<GroupCellEvents> cellEvents_;
  std::shared_ptr<GroupReactions> reactions_;
  std::shared_ptr<GroupMessageMenu> messageMenu_;
  std::shared_ptr<GroupMessageOps> messageOps_;
  std::shared_ptr<GroupPins> pins_;
  std::shared_ptr<GroupAdminActions> adminActions_;
  std::shared_ptr<GroupHeadMenu> headMenu_;

  // ---- Private state of the message action parts, one block per part ----
  // Cell events and reactions:

  // Message menu, rules and operations:

  // Pins and admin actions:

  // Group menu, wallpaper, dropped files:
  std::shared_ptr<ChatDroppedFiles> droppedFiles_;

  // Self-destruct and join bar's own state.
  bool burnMode_ = false;
  std::shared_ptr<class GroupJoinViewDelegate> joinDelegate_;
};
