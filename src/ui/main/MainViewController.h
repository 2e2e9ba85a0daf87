#pragma once
// The content of the main window: the tab bar at the left edge, a left column with the user's
// profile panel, the notification-list button, the tip bars and the list pane (the chat list, or
// the contact list with the tag list over it), a divider, and the right-hand pane that shows the
// open chat or the welcome placeholder. It is also the hub other subsystems reach by named
// notifications: the unread badges, incoming messages of the chat on screen, chats opened on
// request, removed chats, the logout dialog and the generic alert.
//
// Where the code lives:
//   MainViewController.cpp        loading, observers, layout, profile panel, right pane, tabs,
//                                 list delegates, the hooks of later subsystems
//   MainViewControllerEvents.cpp  chats opened on request, incoming messages marked read,
//                                 badges, removed chats
//   MainViewControllerPopups.cpp  the logout dialog, the about window and the generic alert
//   MainViewControllerChats.cpp   chats into the right pane: choosing, the chat views made for
//                                 each kind of room, the previous chat
//   MainViewControllerChatsWindows.cpp  chats in windows of their own, the tip standing for
//                                 them in the right pane, closing every pop-up and window
//   MainViewControllerFeatures.cpp  the tab bar's buttons, the profile button and the requests
//                                 of feature windows (the windows: MainFeatureWindows.h)
//   MainViewControllerPanels.cpp  the divider's drag and the left column's width, the network
//                                 and alert tip bars
//   MainViewControllerWallpaper.cpp  one chat's wallpaper chooser window
//   MainViewControllerPosts.cpp   the post, album and add-to-album windows (MainPostWindows.h)
//
// Subsystems built later reach in through the hooks below (process-wide, registered once at
// start on the main thread). Until a hook is set its moment does nothing (each says what).
//
// Everything runs on the main thread. Notifications are handled on the main queue whatever
// thread posts them; database work and badge counting run off it and report back holding the
// controller weakly.
#include <QImage>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/chatlist/ChatListRow.h"
#include "core/engine/DNMRIMServicerProtocol.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/main/FeatureRequest.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BVNetworkTipView;
class AlertTipView;
class ChatWallpaperViewController;
class QMouseEvent;
class ChatListViewController;
class CursorButton;
class CustomTabbarView;
class DragCursorButton;
class LauncherBadge;
class MainExportWindows;
class MainFeatureWindows;
class MainPostWindows;
class MessageProtocol;
class NameAvatarView;
class SeperatedWindowTipViewController;
class QLabel;
class QGridLayout;
class BaseMessageViewController;
class WelcomeViewControler;

namespace shell {
class NetworkTipPresenter;
}

class MainViewController : public DNMRAlertBaseViewController, public BaseMessageViewControllerDelegate {
  Q_OBJECT

 public:
  // The left column's width: a stored width is clamped into this range.
  static constexpr int kMinProfileWidth = 328;
  static constexpr int kMaxProfileWidth = 500;
  static constexpr int kAvatarSize = 40;

  // ---- Hooks of subsystems built later ----
  // Makes a list pane's controller; the factory connects the list's delegate signals to the
  // host's slots (objectDidSelect, onContactListSearchTextChange, ...). A list that hides its
  // table during a search offers hideTableViewForToolTip(bool) as a slot. Null: no list.
  using ListFactory = std::function<QWidget*(MainViewController* host)>;
  // The contact list of the contacts tab; until set, the contacts tab leaves the pane empty.
  static void setContactListFactory(ListFactory factory);
  // The tag list laid over the contact list; until set, there is none.
  static void setTagListFactory(ListFactory factory);

  // Chat views of groups and broadcast lists (one-to-one chats are the main view's own
  // IMViewController). Until set, choosing a group or a broadcast list changes nothing in the
  // right pane and opens no separate window (the tip still stands for one already open).
  struct ChatViews {
    // A new chat view of a group (GroupInfo row) or a broadcast list (Tag row) with its room,
    // the host as its delegate, in a separate window or not, and for a group opened at a search
    // result the message to open at (null otherwise). Null: no view of that kind.
    std::function<QWidget*(MainViewController* host, const chatlist::ChatListRow& room, bool seperatedInWindow,
                           const std::shared_ptr<MessageProtocol>& target)>
        makeChatView;
    // The room a widget (one of these chat views) shows: nullopt for any widget that is no chat
    // view; a row holding a null record for a chat view of that kind without a room.
    std::function<std::optional<chatlist::ChatListRow>(QWidget* view)> roomOf;
    // The chat view marks what it shows as read (its window became the active one).
    std::function<void(QWidget* view)> selectedToRead;
    // A shown group chat view brings the message into view (a search result of its chat).
    std::function<void(QWidget* view, const std::shared_ptr<MessageProtocol>& target)> scrollToChat;
  };
  static void setChatViews(ChatViews views);

  // The global search. Until set, search texts of the lists go nowhere.
  struct GlobalSearch {
    std::function<void(MainViewController*, const QString& text)> updateSearchText;
    std::function<void(MainViewController*)> showSearchVC;
    std::function<void(MainViewController*)> hideSearchVC;
    // The search pane shows (whichever list's field feeds it); Esc then ends the search.
    std::function<bool(MainViewController*)> searchShown;
    // The results are read again (a group was left).
    std::function<void(MainViewController*)> refreshSearchResultList;
  };
  static void setGlobalSearch(GlobalSearch search);

  // Feature windows. The main window makes, sizes, keeps and closes them (MainFeatureWindows.h);
  // what they show comes from the subsystems through the content hooks: each is asked with the
  // content its window holds now (null when none) and the request, and answers the content to
  // show (the same one brought up to date, or a new one). Unset, or answering null, the window
  // opens with a text saying the feature is not available.
  struct FeatureWindows {
    using Content =
        std::function<QWidget*(MainViewController*, QWidget* current, const mainview::FeatureRequest& request)>;
    Content meContent;
    Content boardMeContent;
    Content momentContent;
    Content kanbanContent;
    Content cardContent;
    Content galleryContent;
    Content stickerStoreContent;
    Content safeboxContent;
    // A new prompt every time (current is always null).
    Content safeboxPasswordContent;
    // The safe box of the account: the three callbacks go onto its servicer (`servicer` as the
    // engine holds it), and the Keep button asks it for the kept items with the password prompt
    // allowed. Unset: no callback is installed, and the button opens the Keep window at once (it
    // says the feature is not available).
    std::function<void(const DNMRIMServicerPtr& servicer, const mainview::SafeboxCallbacks& callbacks)>
        setupSafeboxServicer;
    std::function<void(const DNMRIMServicerPtr& servicer)> getKeepList;
    // The settings window. With a page (1 about, 2 feedback, 3 shortcuts, 0 the account page) a
    // new window replaces an open one; without, an open window comes to the front.
    std::function<void(MainViewController*, std::optional<int> preItem)> showSetting;
    std::function<void(MainViewController*)> closeSettingWindow;
    std::function<void(MainViewController*)> showNotificationList;
    // The windows other parts ask for by notification, each given the notification's userInfo:
    // add contact ("MainVCPopupAddContactVC", "searchText": a text for its ID field), create group
    // ("MainVCPopupCreateGroupVC"), the group's members ("MainVCPopupEditGroupVC") and its banned
    // members ("MainVCPopupGroupBanMemberVC"), a conversation's settings
    // ("MainVCPopupAnonymousGroupAdminSettingVC"), joining a group ("MainVCPopupJoinGroupVC") and
    // the secret-chat wizard ("MainVCPopupCreateAnonymousGroupVC"), creating a tag
    // ("MainVCPopupCreateTagVC") and editing one ("MainVCPopupEditTagVC").
    using PopupWindow = std::function<void(MainViewController*, const QVariantMap& userInfo)>;
    PopupWindow showAddContact;
    PopupWindow showCreateGroup;
    PopupWindow showEditGroup;
    PopupWindow showGroupBanMember;
    PopupWindow showGroupSettings;
    PopupWindow showJoinGroup;
    PopupWindow showCreateAnonymousGroup;
    PopupWindow showCreateTag;
    PopupWindow showEditTag;
    // The invite view of the group's members window ("MainVCPopupGroupInviteVC", {"group"}): the
    // members window opens first when there is none, and one that was open is not raised.
    PopupWindow showGroupInvite;
    // The feature windows of the subsystems close (add contact, posts, notification list, group
    // and tag windows, album chooser), each window's own close handling forgetting it; the main
    // window's own feature windows close before.
    std::function<void(MainViewController*)> closeFeatureWindows;
  };
  static void setFeatureWindows(FeatureWindows windows);

  // Read times of chats read here, recorded for the peer or the group (read receipts). Until
  // set, messages are marked read locally only.
  struct ReadTimeSenders {
    std::function<void(const QString& peerAccountName, double readDate)> sendReadTimeToSender;
    std::function<void(const GroupInfoPtr& group, double readDate)> sendReadTimeToGroup;
  };
  static void setReadTimeSenders(ReadTimeSenders senders);

  // The avatar image of a photo key (the callback may come on any thread, with a null image
  // when there is none). Until set, the profile shows the initial-letter avatar.
  using AvatarImageLoader = std::function<void(const QString& photoKey, std::function<void(const QImage&)> callback)>;
  static void setAvatarImageLoader(AvatarImageLoader loader);

  // The sticker data of the account forgotten at a logout that deletes local data. Until set,
  // nothing is forgotten there.
  using StickerDataReset = std::function<void(const QString& accountName)>;
  static void setStickerDataReset(StickerDataReset reset);

  // Tests: every hook unset, and whether the application counts as active.
  static void resetHooksForTesting();
  static void setApplicationActiveSourceForTesting(std::function<bool()> source);

  // ---- The controller ----
  explicit MainViewController(QWidget* parent = nullptr);
  ~MainViewController() override;

  // Stops every observer (the application delegate calls it at logout).
  Q_INVOKABLE void removeAllObservers();

  // The stored width ("mainProfileW") clamped to 328..500.
  static double clampedProfileWidth(double storedWidth);
  // The left column's width as last set (fractional, as stored); the column itself is laid out
  // at the nearest whole pixel.
  double profileWidth() const { return profileW_; }

  // --- Panels (MainViewControllerPanels.cpp) ---
  // CursorButtonMouseDelegate of the divider: a drag moves the column's edge to the pointer.
  void cursorButtonMouseDragged(CursorButton* button, QMouseEvent* event);
  // The point's x, measured from the left column's leading edge, clamped to 328..500, is stored
  // under "mainProfileW" and becomes the column's width at once.
  void moveProfileWidthToPoint(const QPointF& point);
  // "D_NOTIFICATION_SHOW_ALERT_TIP": the alert tip shows unless the user hid it today or
  // yesterday (AlertTipView's "Don't show again today").
  void alertTipViewShow();
  // AlertTipViewDelegate: either of the tip's buttons hides it.
  void alertTipViewClose();
  shell::NetworkTipPresenter* networkTipPresenter() const { return networkTipPresenter_; }

  // --- Wallpaper (MainViewControllerWallpaper.cpp) ---
  // "D_NOTIFICATION_SHOW_WALLPAPER_SETTING" (object: a Contact or GroupInfo record): a new
  // titled window with the chooser, run modally once the room's current key has been read (off
  // the GUI thread). Any other object does nothing.
  void showWallpaperSettingFromNotif(const platform::Notification& notification);
  // ChatWallpaperViewControllerDelegate. Cancel closes the window; Save stores the chosen key
  // on the contact's one-to-one room (type 0) or on the group (off the GUI thread), caches an
  // imported picture under its key, posts "D_NOTIFICATION_WALLPAPER_CHANGE" with the record
  // (also for a contact without a room) and closes the window.
  void chatWallpaperViewControllerOnCancelButton(ChatWallpaperViewController* chooser);
  void chatWallpaperViewControllerOnSaveButton(ChatWallpaperViewController* chooser);
  CustomTittleWindowController* wallpaperWindowViewController() const { return wallpaperWindowViewController_; }
  // Made at the first request and kept between them (hidden while no window shows it).
  ChatWallpaperViewController* wallpaperViewController() const;
  // The record whose wallpaper is being chosen (a ContactPtr or GroupInfoPtr), or none.
  QVariant wallpaperCurrentRoomInfo() const { return wallpaperCurrentRoomInfo_; }

  // --- Profile panel ---
  void updateProfileView();
  void updateNotificationListIcon();
  // Object: the account whose notification-list mark changed; only the signed-in one counts.
  void updateNotificationListIconFromNotif(const QVariant& object);
  // The first character of a display name (a whole surrogate pair); empty for an empty name.
  static QString initialOf(const QString& displayName);

  // --- Right pane ---
  QWidget* rightContainerView() const { return rightContainerView_; }
  // The controller filling the right pane (the welcome placeholder, a chat view), or null.
  QWidget* rightViewController() const { return rightViewController_; }
  // The pane's controller goes (deleted) and the given one fills the pane (null: none).
  void setRightViewController(QWidget* controller);
  // Takes the pane's controller out of the pane and hands it over unparented; null when none.
  QWidget* takeRightViewController();
  // A fresh welcome placeholder replaces whatever the pane shows.
  void showWelcome();

  // --- Chats in the right pane (MainViewControllerChats.cpp) ---
  // The room into the right pane; a room with a window of its own gets the tip there instead,
  // and its window is raised when showWindow. A one-to-one or group room is read again from the
  // database off the GUI thread first: the newest request of any kind wins.
  void goToChatRoom(const chatlist::ChatListRow& room, bool showWindow);
  // A one-to-one or group room opened at a message (a search result): the chat already shown,
  // here or in its own window, jumps there; otherwise a new chat view opens at it.
  void searchChatroomOrGroupDidSelect(const chatlist::ChatListRow& room,
                                      const std::shared_ptr<MessageProtocol>& target);
  // The right pane shows this one-to-one or group room (never true for a broadcast list).
  bool isRightViewController(const chatlist::ChatListRow& room) const;
  // The one-to-one or group chat the right pane showed before the current one.
  std::optional<chatlist::ChatListRow> lastRoomInfo() const { return lastRoomInfo_; }
  // The room a chat view shows (a row holding a null record for a view without a room);
  // nullopt for a widget that is no chat view.
  std::optional<chatlist::ChatListRow> roomOfChatView(QWidget* view) const;
  // BaseMessageViewControllerDelegate.
  QObject* delegateObject() override { return this; }

  // --- Shortcuts (MainViewControllerKeys.cpp), while the main window is the active one ---
  // Ctrl+Shift+F the list's search field; Ctrl+F, Ctrl+2, Ctrl+K, Ctrl+P the right pane's
  // one-to-one or group chat: its search, its member search, its kanban, a screen capture; Esc
  // below.
  void onShortCutPressed(const platform::Notification& notification);
  void onFocusSearch();
  void onOpenChatroomSearch();
  void onOpenChatroomSearchMember();
  void onOpenChatroomKanban();
  void onScreenShot();
  // The chat menu's send file, sticker window, chat or group settings and edit the last message:
  // the one-to-one or group chat in the right pane opens its file panel, its sticker window, its
  // settings, or edits the last message it sent when its input is empty. With a broadcast list,
  // the welcome page or the tip there, nothing.
  Q_INVOKABLE void onOpenSendFile();
  Q_INVOKABLE void onOpenSticker();
  Q_INVOKABLE void onOpenChatroomSetting();
  Q_INVOKABLE void onChatroomEditLastText();
  // The chat menu's previous chat: the one-to-one or group chat shown before the current one
  // opens again (and the current one becomes the previous); nothing when none was recorded.
  Q_INVOKABLE void onOpenLastChatroom();
  // Ends a search of the lists; else, with nothing in the right pane, closes the main window;
  // else the chat there closes (unless it closed a layer of its own) and the lists deselect.
  void onESCKeyDown();

  // --- Separate chat windows (MainViewControllerChatsWindows.cpp) ---
  // Rooms with a window of their own and, at the same index, that window.
  const QList<chatlist::ChatListRow>& roomArray() const { return roomArray_; }
  const QList<QPointer<CustomTittleWindowController>>& windowsArray() const { return windowsArray_; }
  // The room's index in roomArray (the records' own equality), or -1.
  int indexOfSeperatedRoom(const chatlist::ChatListRow& room) const;
  SeperatedWindowTipViewController* seperatedWindowTipViewController() const {
    return seperatedWindowTipViewController_;
  }
  // The right pane shows the tip (no chat view) for the room.
  void showSeperatedWindowTipViewController(const chatlist::ChatListRow& room);
  // Closes the window at the index (a negative or unknown index does nothing); when the tip
  // stands for its room, its chat comes back into the right pane.
  void closeSeperatedWindowByIndex(int index);
  void closeAllSperatedWindows();
  // Every pop-up, feature and separate window closes.
  void closeAllPopupWindow();

  // --- Tabs and list panes ---
  CustomTabbarView* tabbarView() const { return tabbarView_; }
  QWidget* leftListContainerView() const { return leftListContainerView_; }
  ChatListViewController* chatListViewController() const;
  QWidget* contactListViewController() const { return contactListViewController_; }
  QWidget* tagListViewController() const { return tagListViewController_; }
  // The list controller whose view is in the list pane now.
  QWidget* leftListViewController() const { return leftListViewController_; }

  // --- Badges ---
  // Chats tab: 1 to 99 in decimal, "99+" from 100, else empty.
  static QString chatBadgeText(qint64 total);
  // Contacts tab: 1 or more in decimal, else empty.
  static QString contactBadgeText(qint64 count);
  // Launcher and title: the total without limit (0 or less: none).
  static qint64 launcherBadgeCount(qint64 total);
  // The account the window title names: its display name, else its account name.
  static QString windowTitleAccount();
  // Recounts every badge off the main thread; the newest count is applied.
  void updateTabbarAndDockBadge();
  // Tests: the badges applied so far (each application counts once).
  int badgeUpdatesApplied() const { return badgeUpdatesApplied_; }
  // The launcher's bus (the session bus by default).
  void setLauncherBadge(std::unique_ptr<LauncherBadge> badge);

  // --- Message events (MainViewControllerEvents.cpp) ---
  // "localNotificationProcess": the chat of a person, bot, official account or group opens.
  void localNotificationProcess(const QVariantMap& userInfo);
  // "NOTIFICATION_MESSAGE_INCOMMING_MUTLI": badges, and the messages of the chat on screen are
  // read while the application is active.
  void messageIncoming(const QVariantMap& userInfo);
  void groupKickNotify(const QVariantMap& userInfo);
  void chatBeDelete(const QVariantMap& userInfo);
  // The queue that reads and writes the account's database for these events.
  platform::DispatchQueue::Ptr workQueue() const { return workQueue_; }

  // --- Pop-ups (MainViewControllerPopups.cpp) ---
  Q_INVOKABLE void showLogoutAlert();
  // The application menu's About, Send Feedback and Settings: the open pop-up closes and the
  // settings window shows its about page, its feedback page, or comes up as it is.
  Q_INVOKABLE void showAboutPopup();
  Q_INVOKABLE void showFeedback();
  Q_INVOKABLE void showSetting();
  // The version check's {"type", "new_version"}: the open pop-up closes and the upgrade prompt
  // opens as the pop-up; answers the prompt.
  Q_INVOKABLE QWidget* showCheckVersionVC(const QVariantMap& info);
  // The function keys' feature windows: the shortcut list (F1, the settings window's shortcut
  // page), moments (F2), Me (F3), the safe box (F4) and the kanban overview (F5).
  Q_INVOKABLE void onOpenHotKeyList();
  Q_INVOKABLE void onOpenMoment();
  Q_INVOKABLE void onOpenMe();
  Q_INVOKABLE void onOpenSafeBox();
  Q_INVOKABLE void onOpenKanban();
  // "MainVCPopupNormalAlert": the open pop-up closes; with a "msg", the generic alert opens.
  void popupNormalAlert(const QVariantMap& userInfo);
  // Shows the controller in the window as an application-modal window (hidden false), or closes the
  // window, which ends its modal run (hidden true).
  void runModalForWindow(CustomTittleWindowController* windowController, QWidget* viewController, bool hidden);
  // The generic alert, opened on the main queue; an open pop-up closes first.
  using DNMRAlertBaseViewController::showAlert;
  void showAlert(const QString& message) override;
  QWidget* popupWindowController() const { return popupWindowController_; }
  CustomTittleWindowController* logoutWindowController() const { return logoutWindowController_; }
  void closePopupWindow();

  // --- Feature windows (MainViewControllerFeatures.cpp) ---
  MainFeatureWindows* featureWindows() const { return featureWindows_; }
  // The chat-history export's options and progress windows (MainExportWindows.h).
  MainExportWindows* exportWindows() const { return exportWindows_; }
  // The profile button: the settings window at its first page.
  void onProfileButton();
  // BaseMessageViewControllerDelegate: a group was left; the search results and the contact list
  // are read again.
  void reloadAfterChange() override;
  // The album window's edit request (a posts::PostPtr): the post editor with that post alone.
  void goToEditPostWithPost(const QVariant& post);

  // --- Post windows (MainViewControllerPosts.cpp) ---
  MainPostWindows* postWindows() const { return postWindows_; }
  // BaseMessageViewControllerDelegate: the editor (after the room's note state was asked), the
  // add-to-album chooser, and a chat's post list opening a post (posts::PostPtr), editing it or
  // opening an album.
  void onCreateNote(const std::shared_ptr<Contact>& contact, const QVariant& roomInfo, const QString& roomId,
                    int usageType, const QString& preSetText, const QVariantList& presetMedias,
                    const QVariantList& preSetFiles) override;
  void onAddToAlbum(const std::shared_ptr<Contact>& contact, const QVariant& roomInfo, const QString& roomId,
                    int usageType, const QVariantList& presetMedias) override;
  void didPostOpen(const QVariant& post, BaseMessageViewController* vc) override;
  void didPostEdit(const QVariant& post, BaseMessageViewController* vc) override;
  void didChooseAlbum(const QVariant& post, BaseMessageViewController* vc) override;

  // --- Pieces of the layout ---
  QWidget* profileContentView() const { return profileContentView_; }
  QLabel* avatarImageView() const { return avatarImageView_; }
  NameAvatarView* nameAvatarContentView() const { return nameAvatarContentView_; }
  QWidget* profileStackeView() const { return profileStackeView_; }
  QLabel* profileTopLabel() const { return profileTopLabel_; }
  QLabel* profileCenterLabel() const { return profileCenterLabel_; }
  QLabel* profileBottomLabel() const { return profileBottomLabel_; }
  CursorButton* notificationListButton() const { return notificationListButton_; }
  QString notificationListImageName() const { return notificationListImageName_; }
  DragCursorButton* centerLineView() const { return centerLineView_; }
  BVNetworkTipView* networkTipView() const { return networkTipView_; }
  AlertTipView* alertTipView() const { return alertTipView_; }

 public Q_SLOTS:
  // CustomTabbarViewDelegate.
  void tabbarButtonDidSelectIndex(int index);
  void tabbarButtonDidTapSetting();
  void tabbarButtonDidTapSafeBox();
  void tabbarButtonDidTapKanBan();
  void tabbarButtonDidTapMoment();
  void tabbarButtonDidTapMe();

  // ChatListViewControllerDelegate (MainViewControllerChats*.cpp). A chosen chat goes to the
  // right pane; openInNewWindow puts it into a window of its own (checkOpenNew: only raise the
  // window it already has).
  void chatroomOrGroupDidSelect(const chatlist::ChatListRow& row);
  void openInNewWindow(const chatlist::ChatListRow& row, bool checkOpenNew);
  void onChatListSearchTextChange(const QString& text);
  void onChatListSearchCancelButton();

  // ContactListViewControllerDelegate (the contact list and the tag list). A contact chosen
  // there comes as its one-to-one room (objectDidSelectContact).
  void objectDidSelect(const chatlist::ChatListRow& row);
  void objectDidSelectContact(const ContactPtr& contact);
  void onContactListSearchTextChange(const QString& text);
  void onContactListSearchCancelButton();
  void contactListViewControllerOnContactButton();
  void contactListViewControllerOnTagButton();

  void onNotificationListButton();

  // "D_NOTIFICATION_SEPERATED_WINDOW": the room (the object) into a window of its own.
  void seperatedWindowNotif(const platform::Notification& notification);
  // "D_NOTIFICATION_GO_TO_CHATROOM": the chat of the room under "room" of the object (a
  // dictionary); any other object is ignored.
  void goToChatroomNotify(const platform::Notification& notification);
  // CustomTittleWindowControllerDelegate: one of this view's windows is closing.
  void didCloseWindow(CustomTittleWindowController* windowController);
  // SeperatedWindowTipViewControllerDelegate: "Show Here" and "Show Separate Window".
  void closeSeperatedWindow();
  void showSeperatedWindow();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void viewDidLoad();
  void setupUi();
  void customUI();
  void initProfile();
  void registerObservers();
  void registerShortcutObserver();
  void registerFeatureObservers();
  void registerPostObservers();
  // The divider, the tip bars and their observers (MainViewControllerPanels.cpp).
  void setupPanels();
  void registerPanelObservers();
  void closeWallpaperWindow();
  void wallpaperWindowDidClose(CustomTittleWindowController* windowController);
  // The chat view in the right pane, or null.
  BaseMessageViewController* rightChatView() const;
  // The one-to-one or group chat view in the right pane, the one the chat hot keys reach; null for
  // a broadcast list's view and anything else.
  BaseMessageViewController* hotKeyChatView() const;
  void observe(const QString& name, std::function<void(MainViewController*, const platform::Notification&)> handler);
  void becomeMainWindow();
  void removeListView(QWidget* list);
  void addListView(QWidget* list);
  void applyProfileAvatar(const QImage& image);
  void applyBadges(quint64 generation, qint64 total, qint64 contacts, bool newVersion);
  // The widget whose chat is on screen for the rule of incoming messages, or null.
  QWidget* chatViewOnScreen() const;
  void markRead(const chatlist::ChatListRow& room, const QList<std::shared_ptr<MessageProtocol>>& chats);
  void openRequested(const chatlist::ChatListRow& row);
  // The right pane's chat belongs to the removed room (or has none): the welcome comes back.
  bool closeRightChatOf(const chatlist::ChatListRow& removed);
  void presentAlert(const QString& message);

  // Chats (MainViewControllerChats*.cpp).
  void initSeperatedWindowTipViewController();
  // A new chat view of the room's kind (null for a kind without one), loaded.
  QWidget* makeChatController(const chatlist::ChatListRow& room, bool seperatedInWindow,
                              const std::shared_ptr<MessageProtocol>& target);
  // The newest chat request: earlier answers still on their way are dropped.
  quint64 beginChatRequest() { return ++chatRequest_; }
  // Reads the room again off the GUI thread, then hands it to `apply` on the GUI thread if no
  // newer request came meanwhile.
  void reloadRoomThen(const chatlist::ChatListRow& room, std::function<void(MainViewController*)> apply);
  void showObject(const chatlist::ChatListRow& row);
  void deselectContactList();
  void showMainWindow();
  void showWindowOf(CustomTittleWindowController* windowController);
  // The window's chat view fills the right pane again.
  void returnChatToPane(CustomTittleWindowController* windowController);
  void removeSeperatedWindowAt(int index);

  CustomTabbarView* tabbarView_ = nullptr;
  QWidget* leftColumn_ = nullptr;
  QWidget* profileContentView_ = nullptr;
  QLabel* avatarImageView_ = nullptr;
  NameAvatarView* nameAvatarContentView_ = nullptr;
  QWidget* profileStackeView_ = nullptr;
  QLabel* profileTopLabel_ = nullptr;
  QLabel* profileCenterLabel_ = nullptr;
  QLabel* profileBottomLabel_ = nullptr;
  CursorButton* notificationListButton_ = nullptr;
  QString notificationListImageName_;
  BVNetworkTipView* networkTipView_ = nullptr;
  AlertTipView* alertTipView_ = nullptr;
  shell::NetworkTipPresenter* networkTipPresenter_ = nullptr;
  QWidget* leftListContainerView_ = nullptr;
  QGridLayout* leftListLayout_ = nullptr;
  DragCursorButton* centerLineView_ = nullptr;
  double profileW_ = kMinProfileWidth;
  QWidget* rightContainerView_ = nullptr;
  QGridLayout* rightLayout_ = nullptr;

  QPointer<QWidget> rightViewController_;
  QPointer<ChatListViewController> chatListViewController_;
  QPointer<QWidget> contactListViewController_;
  QPointer<QWidget> tagListViewController_;
  QPointer<QWidget> leftListViewController_;
  // The tag list's own shown state; taking it out of the pane hides it too.
  bool tagListShown_ = false;

  std::vector<platform::NotificationCenter::ObserverToken> observers_;
  platform::DispatchQueue::Ptr workQueue_;
  platform::DispatchQueue::Ptr badgeQueue_;
  std::shared_ptr<std::atomic<quint64>> badgeGeneration_ = std::make_shared<std::atomic<quint64>>(0);
  int badgeUpdatesApplied_ = 0;
  qint64 launcherCount_ = 0;
  std::unique_ptr<LauncherBadge> launcherBadge_;
  // The avatar request whose answer still counts.
  quint64 avatarRequest_ = 0;

  QPointer<QWidget> popupWindowController_;
  QPointer<CustomTittleWindowController> logoutWindowController_;

  MainFeatureWindows* featureWindows_ = nullptr;
  MainExportWindows* exportWindows_ = nullptr;
  MainPostWindows* postWindows_ = nullptr;
  SeperatedWindowTipViewController* seperatedWindowTipViewController_ = nullptr;
  QList<chatlist::ChatListRow> roomArray_;
  QList<QPointer<CustomTittleWindowController>> windowsArray_;
  std::optional<chatlist::ChatListRow> lastRoomInfo_;
  quint64 chatRequest_ = 0;

  QPointer<CustomTittleWindowController> wallpaperWindowViewController_;
  QPointer<ChatWallpaperViewController> wallpaperViewController_;
  QVariant wallpaperCurrentRoomInfo_;
  // The newest wallpaper request: a key read for an earlier one opens nothing.
  quint64 wallpaperRequest_ = 0;
  bool wallpaperSaving_ = false;
};
