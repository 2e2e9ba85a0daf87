#pragma once
// The chat view of one conversation with one contact: a person, a bot, an official account or the
// signed-in account's own personal hideout. Shown in the main window's right-hand pane or alone
// in a separate chat window; the opener makes it, gives it its room (and, for a search result,
// the message to open at), sets the delegate and places it.
//
// Where the code lives (IMViewController*.cpp unless named): the construction and release, Life
// (loading and showing), Load* (the hideout's tip, late album rows, which row builder serves which
// kind, order, date labels), RowModels* (a row model per kind), DataSource (the rows' heights),
// Live* (the engine's updates), Scroll* (the jump's highlight, the go-down button's place), Read*
// (read marking, the tick, countdowns), Keys (Esc), Input*, Draft (the sync topic), Send*,
// HeadActions* (header and settings menu); the message actions are objects of their own
// (IMView<Action>*: MessageMenu, Delete, QuoteEdit, CellClicks, Pins, Reactions, Files).
// The rest (frame, table, rows, pages, scrolling, hot keys, drafts, menus, forwarding, multi-copy,
// saving) is the shared chat view core in ui/chat, with the room's answers in OneToOneSource*.cpp.
//
// GUI thread only, except what a section says runs elsewhere. Database reads run off the GUI
// thread and report back holding the controller weakly; only the newest request's answer is used.
//
// Later work is called through `IMViewController::Later` at the view's moments (unset: nothing).
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "core/database/records/Chat.h"
#include "core/rooms/ChatRoom.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatComposeBar.h"
#include "ui/chat/ChatInput.h"
#include "ui/chat/ChatRowItems.h"
#include "ui/chat/ChatStickerWindow.h"
#include "ui/chat/ChatViewFrame.h"
#include "ui/chat/ChatViewLater.h"
#include "ui/chat/IMHeadView.h"
#include "ui/chat/IMTableView.h"
#include "ui/chat/SendMsgButton.h"
#include "ui/foundation/IMTextView.h"
#include "ui/im/IMViewHeadServices.h"
#include "ui/im/IMViewInputServices.h"
#include "ui/im/IMViewLater.h"
#include "ui/im/IMViewRecords.h"
#include "ui/im/OneToOneSource.h"

class BoardCursorButton;
class ChatPostList;
class CursorButton;
class CustomTittleWindowController;
class IMAddContactView;
class IMViewReactions;
class QAction;
class QMenu;
class IMDateTipView;
class IMViewMessageMenu;
class IMViewCellClicks;
class IMViewPins;
class IMViewQuoteEdit;

class IMViewController : public BaseMessageViewController,
                         public chatview::LaterHooks<imlater::Later>,
                         public IMHeadViewDelegate,
                         public chatframe::FrameMembers,
                         public ChatComposeState {
  Q_OBJECT

 public:
  explicit IMViewController(QWidget* parent = nullptr);
  ~IMViewController() override;
  // The one-to-one kind's decisions for the shared parts of the view.
  ConversationSource* source() override { return &source_; }
  // The compose bar every chat view shares (ui/chat/ChatComposeBar.h).
  ChatComposeBar* composeBar() override { return &composeBar_; }

  // ---- Room and identity ----
  // The conversation; set by the opener before the view loads.
  ChatRoomPtr roomInfo;
  // The view lives in a separate chat window.
  bool seperatedInWindow() const { return seperatedInWindow_; }
  void setSeperatedInWindow(bool separated);
  // The peer's contact (the room's own contact); null without a room.
  std::shared_ptr<Contact> peerContact() const;

  // ---- Rows, paging and jump targets ----
  // The shown rows, oldest first; a row's tag is its record.
  // The paging state and reads are the base's (ui/chat/ChatPager.cpp).
  QList<IMMessageUIModelPtr> messages;
  ChatPtr firstUnreadChat;
  ChatPtr firstLoadTargetChat;
  ChatPtr yellowBGChat;
  std::shared_ptr<MessageProtocol> selectChat;
  int editingMode = 0;
  // Late names reach the pin bar and the quote bar (the rows take them in the base).
  void shownNamesChanged(const QSet<QString>& accounts) override;

  // ---- Life cycle ----
  void viewDidLoad() override;
  void viewWillAppear() override;
  void viewDidAppear() override;
  // The 0.5 s tick while the view is shown (null while hidden).
  QTimer* refreshTimerForTesting() const { return refreshTimer_; }
  bool configedForTesting() const { return configed_; }

  // ---- Loading and ordering rows ----
  // An album whose items arrive late gets its row then; watched from the first read on.
  void watchAlbumRows();
  // The personal hideout's welcome tip dated `date`; null for any other room.
  IMMessageUIModelPtr createEndToEndTipMessageWithDate(double date);
  // The records' rows, sorted, without kind 300, rowless records and records already shown.
  QList<IMMessageUIModelPtr> chatModelsToIMMessageUIModel(const QList<ChatPtr>& chats);
  // Puts the record's row at its sorted place in `messages`, replacing the row of the same record.
  // The row's place in messages, or -1 when the record has no row.
  qsizetype addDataSourceByNewChat(const ChatPtr& chat);
  // Every row made again from its record and the table reloaded (a new bubble colour or font size).
  void rebuildRows();
  // The one row order (ui/chat/ChatRowOrder.h): -1 when a comes first, 1 when b does, 0 when neither.
  using Comparator = std::function<int(const IMMessageUIModel& a, const IMMessageUIModel& b)>;
  static Comparator getComparator();
  // The date labels of `newMessage` going in at `index` of `list` and of the row it will precede.
  static void checkNewAndDownMessageNeedShowDateLabel(const QList<IMMessageUIModelPtr>& list,
                                                      IMMessageUIModel& newMessage, qsizetype index);

 private:
  // The row of a record by its kind; `single` for a record inserted alone.
  IMMessageUIModelPtr rowForRecord(const ChatPtr& chat, bool single);
  IMMessageUIModelPtr createSingleFileUIModel(const ChatPtr& chat);
  // An album whose items arrived late gets its row then.
  void albumRowReady(const std::shared_ptr<MessageProtocol>& album);
  bool albumRowsWatched_ = false;

 public:
  // ---- Row models for each message kind ----
  // The text row: kind 0, every kind shown as text, and rows not yet decrypted (whatever their
  // kind); null when the record has no text at all.
  IMMessageUIModelPtr createTextInfoUIModel(const ChatPtr& chat);
  // The other kinds' rows; null when the record cannot be shown. The media builders take whether
  // the row is a new message: a late size change then scrolls the user's own row into view.
  IMMessageUIModelPtr createVoiceUIModel(const ChatPtr& chat);
  IMMessageUIModelPtr createContactInfoUIModel(const ChatPtr& chat);
  // Always a row; without an address the GIF is looked up by its id and the record then keeps
  // only the four GIF keys.
  IMMessageUIModelPtr createGIFUIModel(const ChatPtr& chat, bool checkScrollToBottomByMessage);
  IMMessageUIModelPtr createStickerUIModel(const ChatPtr& chat);
  // An image marked expired too early (under 31 days) is un-marked and saved.
  IMMessageUIModelPtr createPhotoUIModel(const ChatPtr& chat, bool checkScrollToBottomByMessage);
  IMMessageUIModelPtr createVideoUIModel(const ChatPtr& chat, bool checkScrollToBottomByMessage);
  IMMessageUIModelPtr createCallInfoUIModel(const ChatPtr& chat);
  IMMessageUIModelPtr createFileUIModel(const ChatPtr& chat);
  // The rows' bubble items and look-ups, from later work; process-wide, set at start on the GUI thread.
  static void setRowItemServices(imrowitems::Services services);
  static const imrowitems::Services& rowItemServices();

 private:
  // A row with the sender, display name, date, kind and record of the message.
  IMMessageUIModelPtr createKindRowModel(const ChatPtr& chat);
  // The bubble colour of the user's own or the peer's rows.
  QColor rowBubbleColor(bool own);
  // The forwarded-from line of a payload; none without the key.
  std::optional<RichText> rowForwardLine(const QJsonObject& payload);
  // What a photo or video item calls when its thumbnail is in.
  imrowitems::ImageLoadDone mediaSizeChangeCallback(bool newMessage, bool own);
  // Writes the record's payload off the GUI thread.
  static void saveRecordText(const ChatPtr& chat);

 public:
  // ---- Row heights (the rest of the message table is the chat base's) ----
  double tableViewHeightOfRow(IMTableView* tableView, int row) override;

  // ---- Live updates ----
  // The immediate-change observer (the batch observers are the base's), registered while its
  // token is empty.
  void setupMessageNotification();
  // Removes the three and forgets their tokens (release).
  void removeMessageObservers();
  void updateRoomDeleteTimerFromNotif(const platform::Notification& notification);
  void contactDataReloadNotify(const platform::Notification& notification);
  // The room's row is read again off the GUI thread and its values go into `roomInfo`; then the
  // steps asked for meanwhile run in order (only the newest read's answer is applied).
  void reloadRoomInfoThen(std::function<void(IMViewController&)> then);

 private:
  Token imMessageUpdateNotificationObject = 0;
  quint64 roomReadGeneration_ = 0;
  QList<std::function<void(IMViewController&)>> roomReadSteps_;

 public:
  // ---- Scrolling, older and newer pages, unread mark, go-down button ----
  // (Paging, jumps, the date tip and the go-down button are the base's.)
  // Step 2 on of a jump (scrollToChat), once the target is a message record; with `animated` the
  // row is remembered as the highlighted one (`yellowBGChat`).
  void scrollToRecord(const ChatPtr& target, bool animated);
  void updateGoDownButtonPosition() override;

 private:
  void finishJump();

 public:
  // ---- Read marking and read-to-delete timers ----
  // Marks are made only while the view is visible in the active window: what the user does not see is neither reported
  // read nor starts burning. Once per view, on the shared background queue: the room is marked read when first shown
  // (in an inactive window, when that window becomes active).
  void markRoomReadOnFirstAppearance();
  // The window showing the chat became the active one: mark the room read and tell the peer.
  void selectedToRead();
  // A window became the active one: selectedToRead when it is this view's window and its content
  // is this view (the main window's pane is marked by the main view controller).
  void becomeMainWindow(QWidget* window);
  // Starts the countdowns of the received read-to-delete rows on screen; the burn moments are stored, handed to the
  // auto-delete list and reported to the service. Any thread: the rows are touched on the GUI thread only.
  void setUIModelToRead();
  // The 0.5 s tick: "D_REFRESH_TIMER_NOTIFY", the later clocks, burnt rows leave the list.
  void refreshTimerFired();
  // Rows whose read-to-delete time ran out leave the list (the receive servicer deletes them).
  void hideBurntRows();
  // "user/%@/reminder" with the peer's name; null for bots and the hideout.
  QString getReminderKey() const;
  // Reminders on the menu's message (the base opens the chooser; IMViewReminders.cpp): its
  // answers come back to createReminder, which creates the reminder under the peer's topic.
  // "bot/%@/MessageBox" (a bot keeps its "@"), "user/%@/SecretBase" (the hideout's account name
  // less its 12-character prefix) or "user/%@/MessageBox"; empty without a peer.
  QString reminderTopic() const;
  void createReminder(std::optional<qint64> duration, std::optional<qint64> frequency) override;

  bool burnMode = false;
  // When the input is built: the contact's stored burn time, shown without a notice row.
  void setupBurnTime();
  void onBurnTimeSetButton(QWidget* button);
  void updateInputPlaceHolder();

  // ---- The input: keys and commands, drafts, sending what was typed ----
  // The area holding the input text view is the frame's (chatframe::FrameMembers); the text view,
  // the send button and the suggestions' and drafts' state are the compose bar's (ChatComposeState).
  // The area's height (ChatComposeState): the text's height (at least one 18-point line) plus 26,
  // at most 296.
  static constexpr double kTextLineHeight = chatinput::kTextLineHeight;
  // At most this many UTF-16 units; longer texts are cut at a character boundary.
  static constexpr int kInputTextLimit = chatinput::kInputTextLimit;
  QString inputText() const { return composeBar_.inputText(); }

  // After each typed change: the height follows, the peer hears of it, the idle save is armed.
  void textDidChange() { composeBar_.textDidChange(); }
  // The last row, an own message of today that may be edited, goes into the edit bar.
  void editLastMessage();
  // The input is measured again for its text, font and width.
  void remeasureInput() { composeBar_.remeasure(); }
  // The input's font for the next message (none: the normal 14-point font).
  const std::optional<QFont>& customStyleFont() const { return composeBar_.customStyleFont(); }
  void setCustomStyleFont(const std::optional<QFont>& font) { composeBar_.setCustomStyleFont(font); }

  // Drafts are the base's (storeInputText, checkInputTextToSetupUI, checkIdleDraftSave).
  // The topic a draft of the peer's chat is synchronised under.
  static QString draftTopic(const Contact& peer);

  // Sends as scheduled, prompts to unblock, edits, or sends with quote and size; the input then
  // empties (finishSendMessage: one line's height, the empty draft stored), a new text's once stored.
  void onSendButton();

  // Every chat view's sticker button shows whether a sticker window (the compose bar's) is open.
  void addStickerObserver() { composeBar_.addStickerObserver(); }
  void removeStickerObserver() { composeBar_.removeStickerObserver(); }

  // The confirmation of a pasted file or picture (null when none is up).
  QPointer<CustomTittleWindowController> pasteConfirmWindowController;

  // The later work the input calls; process-wide, registered once at start on the GUI thread.
  static void setInputServices(iminput::Services services);
  static const iminput::Services& inputServices();

 private:
  void buildInputViews();
  // Replaces the whole input text as one edit; what follows the user's typing does not run.
  void replaceInputText(const QString& text) { composeBar_.replaceInputText(text); }
  friend class OneToOneSource;
  ChatComposeBar composeBar_{*this, *this};

 private:
  // Visible in the active window.
  bool canMarkRead() const;
  // The rows of `messages` on screen, as [first, end).
  std::pair<int, int> rowsOnScreen() const;
  // Background: the room's messages and album photos read, and the read-state change posted.
  static void markRoomRowsRead(int roomId, const QString& account);
  imview::AliveFlag readAlive_;
  bool firstReadDone_ = false;
  bool firstReadPending_ = false;
  // Set once the room was marked read in this view: rows scrolled on screen start burning then.
  bool readMarked_ = false;
  bool visibleRowsHooked_ = false;

 public:
  // ---- Hot keys, Esc and window size ----
  // (What each key opens is the base's, asking the source.)
  // YES when Esc may close the conversation; NO after closing one layer inside it.
  bool checkShouldCloseChatRoomByESC() override;
  // The view's own window was resized: the input is measured again and the bubbles laid out.
  void onWindowResize();

 public:
  // ---- Header actions and the chat settings menu ----
  QObject* headViewDelegateObject() override { return this; }
  // The header's photo or name, warning icon and buttons (all but the delete-time button).
  void onHeadViewAvatarImgOrLabel() override;
  void onHeadViewAlertIcon() override;
  void onHeadViewPostButton() override;
  void onHeadViewSearchButton() override;
  void onHeadViewScheduleButton() override;
  // Asks first; the call starts only on yes while the view lives.
  void onHeadViewCallButton() override;
  // Starts at once.
  void onHeadViewVideoCallButton() override;
  void onHeadViewKanbanButton() override;
  // Pops the settings menu up at the mouse, built anew from the peer's current flags.
  void onHeadViewSettingButton() override;
  // An outgoing call to the contact.
  void call(const std::shared_ptr<Contact>& contact, bool isVideo);
  // "D_NOTIFICATION_SHOW_KANBAN" with {"D_SHOW_KANBAN_ROOM_ID": the room-id text}, when there is one.
  void openKanbn();
  // "<id>-<id>" of the two users' ids, the smaller first (the hideout: the user's id twice); null
  // while either id is unknown.
  QString createRoomIDString() const;
  // The settings menu's items in display order, separators included, owned by `owner`.
  QList<QAction*> createMenuItems(QObject* owner);
  // The menu's actions; mute, unfriend and block change the contact once its row holds the new
  // values (a failure is reported and the stored values stay shown).
  void onMenuMuteButton(QAction* item);
  void onMenuChatSettingButton(QAction* item);
  void onFavoriteButton(QAction* item);
  void onCreateGroupButton(QAction* item);
  void onGalleryButton(QAction* item);
  void onMenuDeleteAllChatsButton(QAction* item);
  void onMenuRemoveButton(QAction* item);
  void onMenuBlockButton(QAction* item);
  // The unblock button (and sending to a blocked peer): unblocked at the service, then here.
  void onUnBlockButton();
  void onReportButton(QAction* item);
  // The input bar's contact-card button: the chosen contacts' cards go to the peer.
  void onContactInfoButton(QWidget* sender);
  // The menu shown last (null once it closed).
  QMenu* settingMenuForTesting() const;
  // The report window and its content, made on first use and kept for the view's life.
  QPointer<CustomTittleWindowController> illegalReportWindowViewController;
  QPointer<QWidget> illegalReportViewController;
  // What these actions take from later work; process-wide, registered once at start on the GUI thread.
  static void setHeadServices(imhead::Services services);
  static const imhead::Services& headServices();

 private:
  void menuOpenInWindow(QAction* item);
  // Delete all chats once confirmed: the rows go at once, the records off the GUI thread.
  void deleteAllChats();
  // The contact's row is written from a copy with `write` off the GUI thread and read back; then
  // `apply` runs while the view lives, with the stored row (null: unread) and whether it holds the
  // written values, and when it does, `announce` runs whether the view lives or not.
  void storePeer(const std::shared_ptr<Contact>& copy, std::function<void(Contact&)> write,
                 std::function<bool(const Contact& stored)> holds,
                 std::function<void(IMViewController&, const std::shared_ptr<Contact>& stored, bool ok)> apply,
                 std::function<void()> announce);
  // A request's failure shown, or its success handled.
  void unfriendReplied(const QString& failure);
  void blockReplied(const QString& failure);
  void unBlockReplied(const QString& failure);
  void requestBlockChange(bool block);
  void applyBlockReply(const QString& failure, bool block);
  QPointer<QMenu> settingMenu_;

 public:
  // ---- Layout: header, input area and toolbar ----
  // From the top: the header, a line, the add-contact bar (when shown), the message table, the
  // typing labels, a line, the toolbar, the input area with the send button at its right end.
  // The unblock button covers the toolbar and the input area while the peer is blocked.
  static constexpr int kHeadViewHeight = 64;
  static constexpr int kUnBlockButtonHeight = 80;
  IMAddContactView* addContactView = nullptr;
  // Stands in for the toolbar and the input while the peer is blocked.
  CursorButton* unBlockButton = nullptr;
  // The kanban entry of the header is removed.
  bool disableBoard = false;
  // Once, while the view loads: colours and images of the view, the header and the toolbar; which toolbar buttons the
  // peer gets; the typing labels; the posts side list; the add-contact bar's buttons; the message table and the input.
  void customUI();
  // The header for the current contact: name, blocked and muted marks, which buttons exist,
  // leading icons and the history notice. Again whenever the contact or the room changes.
  void updateHeadView();
  void showLeadingIconIsOfficial(bool isOfficial, bool isBrisvaneOfficial, bool isAlert);
  // Shown unless the peer is a friend, the hideout or the service's official account; a blocked
  // peer gets only the centre add button.
  void updateAddContactView();
  void configUnBlockButton();
  // The history notice's text: how long the chat keeps messages, empty when kept forever.
  static QString historyNoticeText(std::optional<qint64> peerLifetime, qint64 defaultLifetime);
  // Where the input bar (toolbar and input area, or the unblock button) begins, in the view.
  QRect inputBarFrame() const;
  // The send button's drag follows the input mode: off while an own message is edited.
  void editingModeChanged();

  // ---- Message actions: each an object of its own that the view owns ----
  IMViewMessageMenu& messageMenu();
  IMViewQuoteEdit& quoteEdit();
  IMViewCellClicks& cellClicks() const { return *cellClicks_; }
  IMViewPins& pins() const { return *pins_; }
  IMViewReactions& reactions();
  class IMViewFiles& files() const;   // files and pictures into the chat
  void onGlobalDragStart() override;  // the drop overlay shows (files())
  void onGlobalDragEnd() override;
  IMMessageAlbumItemDelegate* albumItemDelegate() override;
  // The cells' clicks the chat base leaves to this view go to cellClicks().
  void tableViewDidClickImageByCell(IMTableCellView* cell) override;
  void tableViewDidClickAvatarImageByCell(IMTableCellView* cell) override;
  void tableViewDidClickFeedbackInfoView(IMTableCellView* cell) override;
  void tableViewDidClickSelectButton(IMTableCellView* cell) override;

 private:
  friend class IMViewMessageMenu;
  friend class IMViewDelete;
  friend class IMViewQuoteEdit;
  friend class IMViewCellClicks;
  friend class IMViewPins;
  friend class IMViewReactions;
  std::unique_ptr<IMViewMessageMenu> messageMenu_;
  std::unique_ptr<IMViewQuoteEdit> quoteEdit_;
  std::unique_ptr<IMViewCellClicks> cellClicks_;
  std::unique_ptr<IMViewPins> pins_;
  std::unique_ptr<IMViewReactions> reactions_;
  std::unique_ptr<class IMViewFiles> files_;

 public:
  // ---- Work built later, called at the view's moments (ui/im/IMViewLater.h) ----
  using Step = imlater::Step;
  using Handler = imlater::Handler;
  class IMViewBotActions& botActions();  // bot actions (onBotAction), made on first use

  // ---- The peer's typing (IMViewControllerTyping.cpp) ----
  // "UserTypingMsgNotify": the peer's notice shows the indicator for 10 ticks.
  void handleUserTypeingMsgNotify(const platform::Notification& notification);
  // Each refresh tick: the count-down, the labels and the dots.
  void refreshTypingIndicator();
  // A message of the peer arrived: the indicator ends.
  void resetTypingShowSecCount() { isTypingShowSecCount = 0; }
  QString typingText;
  int isTypingShowSecCount = 0;
  // A bot button in a text row (the other text-item reports are the chat base's).
  using BaseMessageViewController::messageTextItem;
  void messageTextItem(IMMessageTextItem* item, const QJsonObject& action) override;

 private:
  std::shared_ptr<IMViewBotActions> botActions_;
  OneToOneSource source_{*this};
  void buildLayoutViews();
  void layoutChatViews();
  void registerLoadObservers();
  void registerAppearObservers();

  bool seperatedInWindow_ = false;
  bool configed_ = false;
  int istTypingDotCount_ = 0;
  // Observers removed on release.
  QList<Token> loadTokens_;
};
