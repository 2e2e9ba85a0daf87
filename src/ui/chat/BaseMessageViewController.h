#pragma once
// The common base of the chat views (one-to-one, group, anonymous group, broadcast): their shared
// state by feature, the chat-view side of the main window's protocol and the row operations
// (sender name, colours, forwarded-from line, notice rows). GUI thread only. viewDidLoad() runs
// once; each showing viewWillAppear() then viewDidAppear(), each hiding the two Disappear calls.
// Later features' windows are held through QPointer, models and records through std::shared_ptr.
#include <QCache>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/conversation/Paging.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessageTextItem.h"
#include "ui/cells/IMMessageUIModel.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/cells/RichText.h"
#include "ui/chat/BaseMessageForward.h"
#include "ui/chat/BaseMessageModel.h"
#include "ui/chat/BaseMessagePostsAndContacts.h"
#include "ui/chat/BaseMessageViewControllerDelegate.h"
#include "ui/chat/BaseMessageViewControllerSpecialItems.h"
#include "ui/chat/ChatLiveBatch.h"
#include "ui/chat/ChatReadCalls.h"
#include "ui/chat/ChatViewStatics.h"
#include "ui/chat/ConversationSource.h"
#include "ui/chat/IMTableView.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BaseMessageLinks;
class BVStyleButton;
class BaseMessagePreview;
class BVScheduleModel;    // scheduled-message sender (later work)
class BVScheduleSetting;  // chosen repeat settings (later work)
class ChatRoomSearchViewController;
class ChatScreenCapture;
class ChatSenderNames;
class ChooseContactViewController;
class Contact;
class CursorButton;
class CustomTittleWindowController;
class DNMRDatePickViewController;
class ForwardFailListViewController;
class ForwardModel;  // forwarding worker (later work)
class GroupInfo;
class IMDateTipView;
class IMTableView;
struct LinkPreviewInfo;
class MessageInfoViewController;
class MessageProtocol;
class IMMessageAlbumItemDelegate;
class QAction;
class QFileDialog;
class QLabel;
class QAbstractScrollArea;
class QMediaPlayer;
class QMimeData;
class QTimer;
class ReminderSelectionViewController;
class SafeBoxMessage;

class BaseMessageViewController : public DNMRAlertBaseViewController,
                                  public ChatViewStatics,
                                  public IMTableViewDataSource,
                                  public IMTableCellViewDelegate,
                                  public IMMessageItemDelegate,
                                  public IMMessageTextItemDelegate,
                                  public BaseMessagePostsAndContacts {
  Q_OBJECT

 public:
  explicit BaseMessageViewController(QWidget* parent = nullptr);
  ~BaseMessageViewController() override;

  // --- Identity and context ---
  void setDelegate(BaseMessageViewControllerDelegate* delegate);
  // The main window while it exists; null otherwise.
  BaseMessageViewControllerDelegate* delegate() const;
  // The login account name, set by each chat view when it loads; rows whose sender equals it are
  // the user's own.
  QString senderId;
  // The login account's own contact, built in memory.
  std::shared_ptr<Contact> loginAccountContactObj;
  // Its picture, once the avatar loader has one (null before).
  QImage loginAccountAvatarImage;
  // The view model, made on first use.
  BaseMessageModel& model();

  // --- Life cycle ---
  void loadViewIfNeeded();
  bool isViewLoaded() const { return viewLoaded_; }
  // Wires the view model's error and busy callbacks to showAlert and hudShow, makes the contact
  // cache, builds the login account's contact, clears the drag state, empties the link-preview
  // cache and the selection, and builds the selection bar.
  virtual void viewDidLoad();
  // Starts watching drags over the view; viewWillDisappear stops it.
  virtual void viewWillAppear();
  virtual void viewDidAppear();
  // Hiding removes the showing's observers; then the kind keeps its input and the tick stops.
  virtual void viewWillDisappear();
  virtual void viewDidDisappear();
  // Each resize: the kind's layout, then the go-down button.
  void viewDidLayout();
  // A new contact of the signed-in account (name, display name as name and search key, user id,
  // friend); its picture arrives later in loginAccountAvatarImage.
  void createLoginAccountContactObj();

  // --- Alerts and confirms (one at a time; a request while one is up is dropped unanswered) ---
  using DNMRAlertBaseViewController::showConfirm;
  // Yes and no.
  void showConfirm(const QString& message, ConfirmCallback callback);
  // Yes and no with a styled message. Its texts are shown as text, never read as markup.
  void showConfirmUseAttributedString(const RichText& message, ConfirmCallback callback);
  // Quick unsend asks first (a delete for everyone is final); `unsend` runs on yes, if the view lives.
  void confirmQuickUnsend(std::function<void()> unsend);
  // A short notice in the middle of the view that fades by itself; a new one replaces it.
  void showToast(const QString& text, const QString& iconType);
  // hidden false: puts `viewController` into the window (which takes it over) and shows the window
  // application-modal; hidden true: closes the window, which ends its modal run. Returns at once.
  void runModalForWindow(CustomTittleWindowController* windowController, QWidget* viewController, bool hidden);

  // --- Windows opened from the chat ---
  // Closes the alert, the contact card, the contact chooser, the forward chooser, the list of
  // failed forward targets, the capture editor and the reminder windows.
  virtual void closeAllSubWindow();
  // Forgets the base's window that closed (card, choosers, capture, failed targets), the first that matches.
  void didCloseWindow(CustomTittleWindowController* windowController) override;

  // --- The conversation's kind ---
  // What the conversation shown decides for the shared parts of the view; null in the bare base.
  virtual ConversationSource* source() { return nullptr; }
  // The compose bar every chat view shares (ui/chat/ChatComposeBar.h); null in the bare base.
  virtual class ChatComposeBar* composeBar() { return nullptr; }
  // The posts side list (ui/chat/ChatPostList.h), made with its panel on first use from what the
  // source answers; a kind without one has a list that loads and shows nothing.
  class ChatPostList& postList();
  // Whether its panel shows, and its width then (else 0).
  bool postListShown() const;
  int postListWidth() const;
  // The input area's height for a text height (the kind's rule), and the views it moves.
  void updateTextContentViewLayout(double height);
  // Drafts, for the kinds that keep one (ui/chat/ChatDraft.cpp). The stored draft, read off the
  // GUI thread, goes into a still empty input with its height.
  void checkInputTextToSetupUI();
  // A changed input becomes the conversation's draft, stored and synchronised off the GUI thread.
  void storeInputText();
  // Each refresh tick: once per change, 10 s after it, the draft is saved.
  void checkIdleDraftSave();

  // --- The message table (BaseMessageViewControllerTable.cpp, ...Cells.cpp) ---
  IMTableView* tableView() const { return tableView_; }
  IMDateTipView* dateTipView() const { return dateTipView_; }
  // The table shows the source's rows; the source answers what differs by kind (plan, cells, menu).
  int numberOfRowsInTableView(IMTableView* tableView) override;
  // The cell kind's height; a kind whose rows add bars of their own answers its own.
  double tableViewHeightOfRow(IMTableView* tableView, int row) override;
  std::optional<double> tableViewEstimatedHeightOfRow(IMTableView* tableView, int row) override;
  IMTableCellView* tableViewViewForRow(IMTableView* tableView, int row) override;
  // The height the row's cell kind gives the row model at `row`.
  double getIMCellViewNeedHeight(const IMMessageUIModel& model, int row);
  // Bubbles take the view's width less 160 and the side list's.
  double imMessageItemGetMaxWidth(IMMessageItem* item) override;
  // The table reloads for the current width; the bubbles drop their cached views and are measured
  // again unless every row was measured at that width (showing a chat again measures nothing).
  void resizeMessage();
  // The table reloads (it serves this view from then on).
  virtual void reloadMessageTable();
  // The row of a cell shown by the table; -1 when it shows none.
  int rowOfCell(IMTableCellView* cell);
  // Bounds the cells' and items' delegate.
  QObject* delegateObject() override { return this; }
  // Cells: twice clicked outside its controls the row's message is quoted (not while selecting);
  // the bubble's click (ui/chat/ChatRowClicks.h); right clicks open the row's menu; the links
  // under a file row; the reaction button and summary; quick unsend.
  void doubleClickEntireCellView(IMTableCellView* cell) override;
  void tableViewDidClickCustomViewByCell(IMTableCellView* cell) override;
  void tableViewDidRightClickCustomViewByCell(IMTableCellView* cell) override;
  void tableViewDidRightClickImageByCell(IMTableCellView* cell) override;
  void tableViewDidRightClickTextViewByCell(IMTableCellView* cell, const QString& selected) override;
  void tableViewDidClickBottomLabelByCell(IMTableCellView* cell, qint64 index) override;
  // The row's reaction summary ({"feedback_type", "feedback_value"}); none without reactions.
  std::optional<QVariantMap> tableViewGetFeedbackInfoByRow(int row) override;
  // Text, image, voice, video, GIF, file, sticker and contact-card rows, where the kind has reactions.
  std::optional<bool> needShowTableViewDidClickFeedbackButtonByCell(IMTableCellView* cell) override;
  void tableViewDidClickFeedbackButtonByCell(IMTableCellView* cell) override;
  void tableViewDidClickQuickUnsendButtonByCell(IMTableCellView* cell) override;
  // Text items: a right click opens the row's menu with the selection; links and previews open.
  using IMMessageTextItemDelegate::messageTextItem;
  void messageTextItem(IMMessageTextItem* item, const QString& selected) override;
  void messageTextItem(IMMessageTextItem* item, const LinkPreviewInfoPtr& info) override;
  void messageTextItemDidClickURLFromTextView(IMMessageTextItem* item, const QString& link) override;
  // A quoted record from the cache; a miss is read off the GUI thread and the rows quoting it are
  // laid out again once it is in. Null meanwhile, and in kinds without quotes.
  std::shared_ptr<MessageProtocol> getCacheChatByDelegate(qint64 globalId) override;
  QString getDisplayNameByDelegate(const QString& accountName) override;

 private:
  using TableBinding = chattable::Binding;
  // The source's table, rows and plan, read on first use (the view's table and rows live as long
  // as it does, and every source of a view answers the same ones); empty without a source.
  const TableBinding& tableBinding();
  TableBinding tableBinding_;
  // The row shown by `cell`, or null.
  IMMessageUIModelPtr rowModelOfCell(IMTableCellView* cell, int* index = nullptr);
  void setupSelectState(IMTableCellView* cell, const IMMessageUIModelPtr& model, bool unsendable);

 public:
  // --- Records and pages (ui/chat/ChatPager*.cpp; the decisions: core/conversation/Paging.h) ---
  // Records are read off the GUI thread with the source's reader; their rows are made and applied
  // on it when the answer comes back, and only the answer of the newest read is applied.
  conversation::Paging& paging() { return paging_; }
  // The newest page, or only the first unread record (showing the view jumps there).
  void loadData();
  // The pages around `target` (with the own unfinished records when the newest are among them);
  // `then` runs once the rows are in (the caller reloads the table and scrolls).
  void loadDataFromChat(const std::shared_ptr<MessageProtocol>& target, std::function<void()> then = {});
  // Reads the page beyond the oldest (kOlderPage) or newest (kNewerPage) held record off the GUI
  // thread; `loadingMore` stays set until its answer is applied or a newer read drops it.
  void loadMoreData(int direction);
  // A read started and its answer is not applied yet.
  bool pageReadPending() const { return paging_.readPending(); }
  // A marking of the rows read waits while a page is being read, which must still see what is
  // unread (the unread mark): `mark` runs once the page is in. False, and nothing kept, when no
  // page is being read.
  bool markReadAfterPage(std::function<void()> mark);
  // Marks the first unread row (an album: any unread photo) and clears the mark of the rows
  // above it; its index, or none.
  std::optional<int> setShowUnreadLabel();
  // Reads with `read` off the GUI thread, then runs `apply` on the GUI thread while the view lives
  // and no later read has started. False when there is nothing to read from.
  bool readRecordsOffThread(PageRead read, PageApply apply);

 private:
  conversation::Paging paging_;

 public:
  // The paging state under the names the views' callers use.
  bool& haveMoreOldMessage = paging_.haveMoreOld;
  bool& haveMoreNewMessage = paging_.haveMoreNew;
  bool& loadingMore = paging_.loadingMore;
  std::shared_ptr<MessageProtocol>& firstNormalChat = paging_.first;
  std::shared_ptr<MessageProtocol>& lastNormalChat = paging_.last;
  // Row to bring into view the next time the view is shown; -1 = none.
  int automaticallyScrollsToRow = -1;

 private:
  // The markings markReadAfterPage holds until the page is in.
  std::vector<std::function<void()>> readsAfterPage_;
  void applyNewestPage(conversation::PageRecords& page);
  void applyPageAround(const std::shared_ptr<MessageProtocol>& target, conversation::PageRecords& page,
                       const std::function<void()>& then);
  void applyPageBeyond(const std::shared_ptr<MessageProtocol>& anchor, conversation::PageRecords& page,
                       conversation::End end);
  // Past the held-row limit, rows far from the screen at the end the page did not come to go.
  void letGoOfFarRows(bool olderCame);
  // The table serves this view's rows.
  bool tableServesView();

 public:
  // --- Scrolling (ui/chat/ChatPagerJump.cpp, ui/chat/ChatScroll.cpp) ---
  // Brings the record's row to the middle, loading the pages around it when not held; an album
  // photo stands for its album (read off the GUI thread; only the newest jump goes on).
  void scrollToChat(const std::shared_ptr<MessageProtocol>& target, bool animated);
  // The table shows `visible`: reaching the top or the bottom reads the page beyond that end.
  void readPageAtEnd(const QRectF& visible);
  // The date tip shows the date of `row`, centred over the rows.
  void showDateTipViewByFirstRow(int row);
  void layoutDateTipView();
  // No more than the last row's height is left below the visible part.
  virtual bool currentIsbottom();
  // The last row's height; 0 without rows.
  double getLastCellHeight();
  // The last row comes into view and the go-down button hides.
  virtual void tableViewScrollToBottom();
  // The round button that brings the user back to the newest rows; null until first shown.
  CursorButton* goDownButton() const;
  void setGoDownButtonHidden(bool hidden);
  // Hidden at the bottom.
  void updateGoDownButtonHidden();
  // Each view places the button above its own input bar.
  virtual void updateGoDownButtonPosition() {}
  void updateGoDownButton();
  // Updates the button 0.5 s later, replacing a request still pending.
  void updateGoDownButtonAfterDelay();
  // With `onlyWhenAtBottom`, only when the user is at the bottom already.
  virtual void checkIsBottomAndScrollToBottom(bool onlyWhenAtBottom);
  // The table moved: the date tip, then (once the kind follows scrolling) the button and pages.
  void myBoundsChangeNotificationHandler();
  // Each showing: made once, placed and hidden (on every showing where the kind asks so).
  void initializeGoDownButton();
  // The newest page, or the bottom when it is held; the kind's go-back bar closes.
  void onGoDownButton();

 protected:
  QPointer<CursorButton> goDownButton_;
  QPointer<QTimer> goDownTimer_;

 private:
  quint64 jumpGeneration_ = 0;

 public:
  // --- Live updates (ui/chat/ChatLive.cpp; the decisions: core/conversation/LiveDecisions.h) ---
  // A batch of changed records: the rows change on a working copy that replaces them in one step,
  // so the table never sees a half-changed list (a broadcast list takes its batches its own way).
  virtual void messagesUpdatedMulti(const platform::Notification& notification);
  // A batch of received records: each goes in at its sorted place, takes its held row's place,
  // or waits for its page while the newer rows are not held.
  void messagesIncoming(const platform::Notification& notification);
  // The observers of the two batches; each is registered only while its token is empty.
  void setupMessageMutiUpdateNotification();
  void setupMessageIncomingNotification();
  // The rows as the table shows them, before a batch changes them.
  chatlive::ShownRows shownRows();
  // Tells the table what became of `before`: only rows inserted, removed, replaced or `touched`
  // are bound and measured; a table that does not show `before` is reloaded.
  void showLiveRows(const chatlive::ShownRows& before, const chatlive::Touched& touched);

 protected:
  using Token = platform::NotificationCenter::ObserverToken;
  Token imMessageMutiUpdateNotificationObject = 0;
  Token imMessageIncomingNotificationObject = 0;
  chatlive::LateChanges lateChanges_;  // what a new row's notice is made from when newer

  // --- Frame (BaseMessageViewControllerFrame.cpp): what differs is the source's ---
  // Observes `name` on the GUI thread while the view lives.
  Token observe(const QString& name, std::function<void(const platform::Notification&)> f);
  // The table and date tip between the kind's views (constructor); its cells and inset (load).
  void buildViews();
  void configTableView();
  void removeAppearObservers();
  // The window's activation, and resizes of the watched window, tell the kind.
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  IMTableView* tableView_ = nullptr;
  IMDateTipView* dateTipView_ = nullptr;
  QPointer<QTimer> refreshTimer_;  // the tick while shown (ui/chat/ChatViewFrame.h)
  QPointer<QWidget> watchedWindow_;
  // Removed at each hiding (the finished-note observer: at the first one).
  QList<Token> appearTokens_;
  Token noteCompleteToken_ = 0;
  QPointer<ChatPostList> postList_;
  // Post edits and finished notes reload the side list; its first page loads now.
  void watchPostList(QList<Token>& tokens);
  Token shortcutToken_ = 0;

 public:
  // --- Hot keys ---
  // The main window's shortcuts on the chat in its right pane (a chat in its own window reads its
  // keys itself), each for a kind that takes hot keys; the edit key acts on an empty input only.
  virtual void openSendFileByHotKey();
  virtual void openScreenShotByHotKey();
  virtual void openStickerByHotKey();
  virtual void openSettingByHotKey();
  virtual void openChatroomSearchByHotKey();
  virtual void openChatroomSearchMemberByHotKey();
  virtual void openKanbanByHotKey();
  virtual void openEditLastTextHotKey();
  virtual bool checkShouldCloseChatRoomByESC() { return true; }
  // "D_NOTIFICATION_SHORTCUT_PRESSED" for a chat in a window of its own: the keys above, acting
  // only while the view is the content of the application's key window.
  void onShortCutPressed(const platform::Notification& notification);

  // --- Voice playback ---
  // Plays the voice file of a message; the message that is playing stops instead. A file that
  // cannot be played stops the playback, clears the playing message and says so.
  void playVoiceURL(const QUrl& url, qint64 messageID);
  // Stops and drops the player and the progress timer; the playing message id stays.
  virtual void stopVoicePlayer();
  // Once when playback starts and then every second while it plays. Nothing here.
  virtual void playerUpdateTime();
  // The player reached the end of the file.
  void audioPlayerDidFinishPlaying(QMediaPlayer* player, bool successfully);
  std::optional<qint64> playingVoiceMessageIDForTesting() const { return playingVoiceMessageID; }
  QMediaPlayer* voicePlayerForTesting() const;
  QTimer* playerTimerForTesting() const;

  // --- Selection and deletion (BaseMessageViewControllerSelect*.cpp) ---
  // The ticked row models (or album photos) in the order they were ticked; the callers fill it.
  QList<std::shared_ptr<MessageProtocol>> selectObjects;
  qint64 messageSelectMode = 0;
  // Derived from the select bar's visibility.
  bool messageSelecting() const;
  QPointer<QWidget> selectConfirmView;
  QPointer<QWidget> selectConfirmTopLine;
  QPointer<BVStyleButton> selectConfirmButton;
  QPointer<BVStyleButton> selectCancelButton;
  std::function<void()> selectConfirmBlock;
  std::function<void()> selectCancelBlock;
  // The delete confirmations' answers: the first box was ticked; 0 delete for me, 1 for everyone,
  // 2 admin delete. Set and called on the GUI thread.
  std::function<void(bool)> deleteMessageConfirmBlock;
  std::function<void(int)> deleteGroupMessageConfirmBlock;
  QPointer<CustomTittleWindowController> deleteMessageConfirmWindowController;
  // The bar across the bottom of the view, made hidden when the view loads.
  void initSelectViewUI();
  // Select mode on: the mode and both callbacks kept, the bar shown over the input area. The
  // caller fills selectObjects, hides its input, reloads its rows and updates the title.
  void showSelectConfirmView(std::function<void()> confirm, std::function<void()> cancel, qint64 mode);
  // The bar hides and the confirm callback is dropped (the mode and the cancel callback stay).
  void hideSelectConfirmView();
  // "<the mode's title>(<ticked count>)"; a mode outside 0 to 5 leaves the title as it is.
  void updateConfirmTitle();
  // Nothing while nothing is ticked; otherwise the confirm callback runs (it hides the bar).
  void onSelectConfirmButton();
  // The bar hides, the selection empties, then the cancel callback runs.
  void onSelectCancelButton();
  // Esc's share of the bar: cancels select mode like the cancel button; true when it showed.
  bool closeSelectConfirmViewByESC();
  // The one-to-one and broadcast confirmation: one box with `checkBoxTitle` (none when empty),
  // ticked. A request while one is open only replaces the callback the open one answers.
  void showDeleteMessageConfirmWithCallback(std::function<void(bool)> callback, const QString& checkBoxTitle);
  // The group confirmation: delete for me, for everyone, admin delete, one choice at most.
  void showGroupDeleteMessageConfirmWithCallback(std::function<void(int)> callback, bool canDeleteForEveryOne,
                                                 bool canAdminDelete);
  // The dialog's answers.
  void bvMessgeConfirmVCPressUpButton(bool checkBox1, bool checkBox2, bool checkBox3);
  void bvMessgeConfirmVCPressDownButton();

  // --- Go-back-to-reply bar and in-chat search ---
  QPointer<QWidget> goBackReplyContentView;
  QPointer<QLabel> goBackReplyArrowImageView;
  QPointer<QLabel> goBackReplyLabel;
  QPointer<CursorButton> goBackReplyButton;
  std::function<void()> goBackReplyBlock;
  QPointer<ChatRoomSearchViewController> chatroomSearchViewController;

  // --- Screen capture (ui/chat/ChatScreenCapture.h): the buttons, the editor and its results ---
  ChatScreenCapture& screenCapture();
  void fileBtnAction();  // the open panel, when the kind lets it open (ChatFileButton.cpp)
  QPointer<QFileDialog> openPanel;

  // --- Burn time and the end of a send (BaseMessageViewControllerInputTools.cpp) ---
  std::optional<qint64> selectedBurnTime;  // chosen in the menu, not applied yet (seconds)
  void createBurnTimeSetMenu();            // at the mouse; a choice applies at once
  void menuBurnTimeSet(QAction* item);
  void updateBurnTimeButton();  // the kind's burn mode: on for a time other than 0
  // Stores the notice row (off the GUI thread) and queues it as received; nothing for none.
  void createAnnounceChat(std::optional<qint64> seconds);
  void finishSendMessage();  // the input empties, one line high; the empty draft is stored

  // --- Windows and sheets opened from the chat ---
  QPointer<QWidget> editContactWindowController;
  QPointer<CustomTittleWindowController> chooseContactWindowController;
  QPointer<ChooseContactViewController> chooseContactViewController;
  // The targets a forward did not reach (ui/forwardfail opens it; both go when it closes).
  QPointer<CustomTittleWindowController> forwardFailListWindowController;
  QPointer<ForwardFailListViewController> forwardFailListViewController;
  // Made on first use by the forwarding work's factory; null until one is registered.
  std::shared_ptr<ForwardModel> forwardModel();
  QPointer<MessageInfoViewController> messageInfoVC;
  // Reminders (BaseMessageViewControllerReminders.cpp): both answer through the kind's createReminder.
  QPointer<CustomTittleWindowController> reminderSelectionWC;
  QPointer<ReminderSelectionViewController> reminderSelectionVC;
  QPointer<CustomTittleWindowController> reminderMeCustomWC;
  QPointer<DNMRDatePickViewController> reminderMeCustomVC;
  void showReminderWC(qint64 type, const std::shared_ptr<MessageProtocol>& message);  // 0 me, 1 others
  void showReminderVC();
  void closeReminderVC();
  void showReminderMeCustomVC();  // network now + 300 s to + 30 days, no repeat
  void closeReminderMeCustomVC();
  // The request, off the GUI thread: nothing without topic, values or the message's global id.
  void createReminderWithTopic(const QString& topic, qint64 type, std::optional<qint64> duration,
                               std::optional<qint64> frequency);
  virtual void createReminder(std::optional<qint64> duration, std::optional<qint64> frequency) {}
  // The menu's reminders: the chooser, for the user or the others (a kind may refuse them).
  void remindMe(const struct ChatMessageSubject& subject);
  virtual void remindOthers(const ChatMessageSubject& subject);
  // --- Scheduling, reactions and quick unsend ---
  // Made on first use by the scheduling work's factory, given the error callback that posts
  // "MainVCPopupNormalAlert" ({"msg": text}) while this view exists; null until one is registered.
  std::shared_ptr<BVScheduleModel> scheduleModel();
  std::shared_ptr<BVScheduleSetting> scheduleSetting;
  qint32 feedbackSelectedValue = 0;
  QString feedbackMsgOwner;
  std::optional<qint64> feedbackMsgGlobalID;
  std::optional<qint64> quickUnSendCount;  // empty before the first use
  // --- Drag and drop (BaseMessageViewControllerDrag.cpp) ---
  // No desktop here tells of drags elsewhere: a drag of files or a picture entering the shown view
  // (or one inside it) starts one (onGlobalDragStart); leaving or dropping ends it (onGlobalDragEnd).
  bool globalDragging = false;
  virtual void onGlobalDragStart() {}
  virtual void onGlobalDragEnd() {}
  // Something was dropped on the view or its overlay: the drag ends at once.
  void dragDroppedOnView();
  // --- Caches (made on first use, kept for the life of the view) ---
  QCache<QString, std::shared_ptr<Contact>>& contactCache();
  QHash<QString, std::shared_ptr<MessageProtocol>> chatCache;
  QHash<QString, std::shared_ptr<LinkPreviewInfo>> linkObjectCache;
  // The user's own name, kept once known; no size limit.
  QHash<QString, QString>& displayNameCache() { return displayNameCache_; }
  // Contact names, looked up off the GUI thread; the rows showing a name are named again when its
  // answer comes (senderNamesRenamed).
  ChatSenderNames& senderNames();
  bool senderNamesPending() const;
  // A contact changed (empty: any contact): its kept name and colour are looked up again.
  void senderContactChanged(const QString& accountName);

  // --- Bubble colours, display names and timer texts ---
  // 0 (no colour chosen) or 1 to 19, from memory: the own preference, else a contact's colour
  // looked up off the GUI thread with its name (senderNames), 0 until it comes.
  qint64 getBubbleColorFromAccountName(const QString& accountName);
  // The sender's colour for a row built for `record`; the row is coloured again when the
  // sender's colour comes or changes (senderColoursCame).
  QColor senderBubbleColor(const MessageProtocol& record);
  QColor getTextColorByMessage(const MessageProtocol& record) const;
  // Never null, and never waits for the database: a contact's name not known yet is looked up off
  // the GUI thread (senderNames), the account name standing for it meanwhile. The group chat view
  // names group members its own way.
  virtual QString getDisplayNameFromAccountName(const QString& accountName);
  // nullopt for a null value (no forwarded line).
  std::optional<RichText> createForwardDisplayAttrString(const QString& forwardFrom);
  // Names shown changed (account -> name before, name now): the rows that show one of them as
  // sender, forwarded-from origin or quoted sender take the new one and are measured again.
  void senderNamesRenamed(const QHash<QString, std::pair<QString, QString>>& renamed);
  // Colours that came (account -> number): rows built with one of them showing another take it.
  void senderColoursCame(const QHash<QString, qint64>& colours);
  // Names shown for these accounts changed: what shows names outside the rows (the pin bar, the
  // quote bar, a kind's own lines) takes the new ones.
  virtual void shownNamesChanged(const QSet<QString>& accounts);
  // --- Text rows ---
  // The row's text colour, on the model and on its item.
  void applyTextColor(IMMessageUIModel& model, const MessageProtocol& record) const;
  // --- Notice rows ---
  using ChatViewStatics::createAnnounceUIModel;
  // The record builder: the record's text with a border, no font or background colour; the
  // model carries the sender, the sender's display name, the time and the record's kind.
  IMMessageUIModelPtr createAnnounceUIModel(const std::shared_ptr<MessageProtocol>& record);
  // The notice row of an album event (712 to 715), kanban due-date warning (903, 904), removed
  // message (400) or group notice (4), else null; `group` is the chat's (null one-to-one).
  IMMessageUIModelPtr createNoticeUIModel(const std::shared_ptr<MessageProtocol>& record,
                                          const std::shared_ptr<GroupInfo>& group);
  // The group chat view's form of the same rows: the "HH:mm" time line above the notice text, and
  // the group system notice (4) in the name the user speaks as.
  IMMessageUIModelPtr createGroupNoticeUIModel(const std::shared_ptr<MessageProtocol>& record,
                                               const std::shared_ptr<GroupInfo>& group);
  // The introduction row of the personal hideout room, dated `date`.
  IMMessageUIModelPtr createHideoutIntroductionUIModel(double date);

  // --- Message caches and special rows ---
  // The record behind a global id, for quotes and stickers: null at once for a missing or zero id,
  // the cached record at once (the first cached for the id), else the message table, then the
  // album items (hidden rows too), read off the GUI thread and answered on it while the view lives.
  // A found record stays cached for the view's life; a miss is read again; one id's reads share.
  void getCacheChatByGlobalID(std::optional<qint64> globalId, std::optional<qint64> roomId, bool isGroup,
                              CachedChatCompletion completion);
  // The cached record only, never reading (for painting); null on a miss.
  std::shared_ptr<MessageProtocol> cachedChatByGlobalID(std::optional<qint64> globalId) const;

  // Rows of the kinds the chat views share (a Chat or GroupChat; null: no row; a later feature's
  // kind none until setSpecialRowServices registers it). Album (9): from the record's items, else
  // read off the GUI thread, then albumMediasDidLoad() builds it again; all removed: the notice.
  IMMessageUIModelPtr createAlbumMessageUIModel(const std::shared_ptr<MessageProtocol>& record);
  // Post added or shared (700, 701); the flag gives the bubble the sender's colour.
  IMMessageUIModelPtr createPostShareMessageUIModel(const std::shared_ptr<MessageProtocol>& record,
                                                    bool showBubbleColor);
  // Post comment (702): a text row with the comment and a "commented on" heading.
  IMMessageUIModelPtr createPostCommentMessageUIModel(const std::shared_ptr<MessageProtocol>& record,
                                                      bool showBubbleColor);
  // Album posted or photos added (710, 711).
  IMMessageUIModelPtr createNoteAlbumMessageUIModel(const std::shared_ptr<MessageProtocol>& record);
  // A kanban event in a kanban item (no chat view uses it).
  IMMessageUIModelPtr createKanbanMessageUIModel(const std::shared_ptr<MessageProtocol>& record);
  // Card notices and shared cards (900, 901, 906, 907).
  IMMessageUIModelPtr createCardShareMessageUIModel(const std::shared_ptr<MessageProtocol>& record);
  // A card's due date with its add-to-calendar button (909).
  IMMessageUIModelPtr createKanbanAddCalendarMessage(const std::shared_ptr<MessageProtocol>& record);
  // Kanban comment (902): a text row with the comment and the card's title in the heading.
  IMMessageUIModelPtr createKanbanCommetnMessageUIModel(const std::shared_ptr<MessageProtocol>& record);
  // The due-date button's work: the event of the card's expiry, titled with the card (or
  // "No Title"), keyed by a numeric card id or by the title and the time.
  void addKanbanToCalendar(const QJsonObject& kanbanMessage);
  // --- Custom stickers and calendar entries (BaseMessageViewControllerStickerCalendar.cpp) ---
  // A sticker message (kind 33, one-to-one or group) users made (product the number 9999): the
  // user may save it. The one rule of every chat view's menu.
  static bool canSaveCustomSticker(const IMMessageUIModelPtr& model);
  // The sticker servicer copies the row's custom sticker, its progress shown; then an alert with
  // the error text, or the toast "Sticker Saved" (dropped once the view has gone).
  void onSaveCustomStickerMenu(const IMMessageUIModelPtr& model);
  // An event starting and ending at the date (seconds since 1970) under the key, made by the
  // registered calendar service, which reports its outcome itself.
  void addToCalendar(const QString& title, double date, const QString& eventKey);
  // The message table's scroll area; none before the table is built.
  virtual QAbstractScrollArea* getMainScrollView();
  // Whether the view draws a wallpaper; the one it draws, made on first use (ui/chat/ChatWallpaper.h).
  virtual bool canUseBG() { return true; }
  class ChatWallpaper& wallpaper();
  void updateBGImageView();
  // A kanban row's click: the room's kanban and the card ("D_NOTIFICATION_SHOW_KANBAN", then
  // "D_NOTIFICATION_KEEP_NAME_SHOW_CARD"); nothing when either id is missing.
  void openKanbnByCard(const QVariant& cardId, const QVariant& roomId);
  // A shared card's click: asks the view model for the user's access to the card, then opens it
  // or says why not.
  void goShareCardVC(const QVariant& cardId, const QVariant& roomId, const QVariant& kanbanId);
  // Opens the card ("D_NOTIFICATION_KEEP_NAME_SHOW_CARD"); nothing when either id is missing.
  void goCardDetailVC(const QVariant& cardId, const QVariant& roomId);

 Q_SIGNALS:
  // An album's items arrived after its row was asked for; build the row again.
  void albumMediasDidLoad(const std::shared_ptr<MessageProtocol>& album);
  // A voice message plays: at the start and on every player tick, the message id given to
  // playVoiceURL and the player's time and length in seconds (length 0 while not known yet).
  void voicePlayerProgress(qint64 messageID, double currentTime, double duration);
  // The player stopped: end of the file, a second press, another message, or a failure.
  void voicePlayerStopped();

 private:
  QHash<QString, QList<CachedChatCompletion>> pendingChatLookups_;
  QList<std::weak_ptr<MessageProtocol>> albumsLoading_;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  // The voice player's state: all set while a message plays, all empty when idle (except the id,
  // which stopVoicePlayer keeps for its caller to clear).
  QPointer<QMediaPlayer> voicePlayer;
  std::optional<qint64> playingVoiceMessageID;
  QPointer<QTimer> playerTimer;

 public:
  // ---- Forwarding, links and message info ----
  BaseMessageLinks& messageLinks();  // clicked links and QR codes, made on first use
  void openURLAndCheckBrisvaneDetect(const QUrl& url);
  // Link previews of text rows, message information and Esc's share (BaseMessagePreview.h).
  BaseMessagePreview& preview() { return *preview_; }
  // What an album row's photos report their clicks to; none here.
  virtual IMMessageAlbumItemDelegate* albumItemDelegate() { return nullptr; }
  // The contact card, the choosers and forwarding (BaseMessageForward.h).
  BaseMessageForward& baseForward();
  void showContactInfo(const std::shared_ptr<Contact>& contact, qint64 reason, const std::shared_ptr<GroupInfo>& group);
  void showContactChooseViewControllerAndCallback(BaseMessageForward::ChosenContacts callback);
  void showForwardChooseViewControllerWithSBContact(bool sb, bool option, BaseMessageForward::ChosenTargets callback);
  void onForwardButton(const QList<choose::Entry>& targets, bool source, const QList<forwarding::Message>& messages);
  void forwardMessageByObject(const struct ChatMessageSubject& subject);  // (BaseMessageForwardMode.h)
  void multiCopyMessageByObject(const ChatMessageSubject& subject);
  class ChatMessageSave& save();  // the message's file or picture saved or copied, made on first use
  friend class BaseMessageForward;
  // Safe-box items forwarded into chats (BaseMessageForwardKeep.h).
  void forwardKeep(const std::shared_ptr<SafeBoxMessage>& item, const QList<choose::Entry>& targets,
                   std::function<void(bool)> completion);

 private:
  IMMessageUIModelPtr noticeUIModel(const std::shared_ptr<MessageProtocol>& record,
                                    const std::shared_ptr<GroupInfo>& group, bool groupView);
  std::shared_ptr<BaseMessageLinks> messageLinks_;
  std::unique_ptr<BaseMessageForward> baseForward_;
  std::shared_ptr<ChatMessageSave> save_;

  class ChatWallpaper* wallpaper_ = nullptr;  // a child of the view

  void layoutSelectConfirmView();
  // The open confirmation window closes and is forgotten.
  void closeDeleteMessageConfirmWindow();
  void openDeleteMessageConfirm(const QString& title1, const QString& title2, const QString& title3, bool singleSelect);
  void voicePlaybackFailed(QMediaPlayer* player);
  void dropVoicePlayer();

  BaseMessageViewControllerDelegate* delegate_ = nullptr;
  std::shared_ptr<BaseMessageModel> model_;
  std::shared_ptr<ForwardModel> forwardModel_;
  std::shared_ptr<BVScheduleModel> scheduleModel_;
  bool viewLoaded_ = false;
  QPointer<QObject> delegateObject_;
  std::unique_ptr<QCache<QString, std::shared_ptr<Contact>>> contactCache_;
  QHash<QString, QString> displayNameCache_;
  std::unique_ptr<ChatSenderNames> senderNames_;
  // Records whose rows took their sender's colour, by sender; the expired are pruned now and then.
  static constexpr int kColourRowsPruneEvery = 1000;
  QHash<QString, QHash<const MessageProtocol*, std::weak_ptr<const MessageProtocol>>> colourRows_;
  int colourRowsNoted_ = 0;
  std::optional<qint64> senderColourNumber(const QString& accountName);
  void pruneColourRows();
  std::unique_ptr<BaseMessagePreview> preview_;
  std::unique_ptr<ChatScreenCapture> screenCapture_;
  friend class BaseDragWatch;
  QObject* dragWatch_ = nullptr;
  void watchDrags(bool on);
  void dragEnteredView(const QMimeData* mime);
  void dragLeftView();
  quint64 dragLeaveGeneration_ = 0;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
};
