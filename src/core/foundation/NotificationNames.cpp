// The texts of NotificationNames.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "core/foundation/NotificationNames.h"

namespace foundation {

// Gives the notification names and their few userInfo keys their texts, as QString objects that
// the rest of the program links to. Nothing runs here but their construction at start-up. The
// priority of 101 is the earliest that GCC and Clang leave to programs, so these objects are built
// before namespace-scope objects without a priority, whose constructors can then already use a
// name. Including the header matters as well: its extern declarations give the constants external
// linkage, which a const object at namespace scope otherwise lacks.
[[gnu::init_priority(101)]] const QString kApplicationDidBecomeActiveNotification =
    QStringLiteral("NSApplicationDidBecomeActiveNotification");
// Objects of equal priority in this file are built from top to bottom, but the order against
// priority 101 objects of another source file is not fixed, so the constructor of such an object
// must not read these names. Destruction runs in reverse, so ordinary globals can still use the
// names in their destructors.
[[gnu::init_priority(101)]] const QString kApplicationWillResignActiveNotification =
    QStringLiteral("NSApplicationWillResignActiveNotification");
// QStringLiteral lays out the UTF-16 text at compile time, so construction converts and allocates
// nothing. QString comparison is case-sensitive: "userLogout" and "UserLogout" would be two
// different names.
[[gnu::init_priority(101)]] const QString kUserLogoutNotification = QStringLiteral("userLogout");
[[gnu::init_priority(101)]] const QString kLoginStatusChangeNotification =
    QStringLiteral("D_NOTIFICATION_LOGIN_STATUS_CHANGE");
[[gnu::init_priority(101)]] const QString kApiReceiveTokenFailNotification =
    QStringLiteral("D_NOTIFICATION_API_RECEIVE_TOKEN_FAIL");
[[gnu::init_priority(101)]] const QString kReloadProfileNotification = QStringLiteral("D_NOTIFICATION_RELOAD_PROFILE");
[[gnu::init_priority(101)]] const QString kLocalNotificationProcessNotification =
    QStringLiteral("localNotificationProcess");
[[gnu::init_priority(101)]] const QString kShortcutPressedNotification =
    QStringLiteral("D_NOTIFICATION_SHORTCUT_PRESSED");
// The text keeps the leading k and ends in "Noification". Code that uses the constant never
// notices, but a copy of the text written by hand needs exactly these letters.
[[gnu::init_priority(101)]] const QString kMQTTConnectStatusNotification =
    QStringLiteral("kMQTTConnectStatusNoification");
[[gnu::init_priority(101)]] const QString kReceiveMessageBoxNotification =
    QStringLiteral("D_NOTIFICATION_RECEIVE_MQTT_MESSAGE_MESSAGEBOX");
[[gnu::init_priority(101)]] const QString kKanbanWebSocketNotification =
    QStringLiteral("D_NOTIFICATION_KANBAN_WEBSOCKET");
[[gnu::init_priority(101)]] const QString kCardStyleFilesNotification =
    QStringLiteral("D_NOTIFICATION_CARD_STYLE_FILES");
// The texts follow no common scheme: some start with D_NOTIFICATION_, some with NOTIFICATION_, and
// some, like this one and the next, have no prefix at all. No code can therefore recognise a
// notification by how its name begins.
[[gnu::init_priority(101)]] const QString kUserTypingNotification = QStringLiteral("UserTypingMsgNotify");
[[gnu::init_priority(101)]] const QString kGroupTypingNotification = QStringLiteral("GroupTypingMsgNotify");
// The constant speaks of a meeting and the text of a chat message, so a search for one does not
// find the other. Look for both before changing either.
[[gnu::init_priority(101)]] const QString kMeetingMessageNotification = QStringLiteral("RECEIVE_CHAT_MESSAGE");
[[gnu::init_priority(101)]] const QString kMessageUpdatedMultiNotification =
    QStringLiteral("NOTIFICATION_MESSAGE_UPDATED_MUTLI");
// "INCOMMING_MUTLI" has a doubled M and a swapped T and L. An observer registered under
// "INCOMING_MULTI" would be waiting for a different name and would miss what is posted with this
// constant.
[[gnu::init_priority(101)]] const QString kMessageIncomingMultiNotification =
    QStringLiteral("NOTIFICATION_MESSAGE_INCOMMING_MUTLI");
[[gnu::init_priority(101)]] const QString kGroupReadUpdateNotification =
    QStringLiteral("NOTIFICATION_GROUP_READ_UPDATE");
// Moving an observer between this name and the multi one changes more than the text: here it reads
// "chat" and "type" from a post made on the main queue, there "room" and "chats" from one made on
// the notify queue.
[[gnu::init_priority(101)]] const QString kMessageUpdatedImmediateNotification =
    QStringLiteral("NOTIFICATION_MESSAGE_UPDATED_IMMEDIATE");
[[gnu::init_priority(101)]] const QString kFeedbackIncomingNotification =
    QStringLiteral("NOTIFICATION_FEEDBACK_INCOMMING");
[[gnu::init_priority(101)]] const QString kUpdateTabbarAppIconBadgeNotification =
    QStringLiteral("D_NOTIFICATION_UPDATE_TABBAR_APPICON_BADGE");
[[gnu::init_priority(101)]] const QString kReloadNotificationListNotification =
    QStringLiteral("D_NOTIFICATION_RELOAD_NOTIFICATION_LIST");
[[gnu::init_priority(101)]] const QString kChatlistDataUpdateNotification = QStringLiteral("kChatlistDataUpdate");
// The t and the a are swapped in "Conatct", and the text keeps its leading k, so it equals neither
// the constant's name nor the ordinary spelling.
[[gnu::init_priority(101)]] const QString kContactDataUpdateNotification = QStringLiteral("kConatctDataUpdate");
[[gnu::init_priority(101)]] const QString kGroupKickNotification = QStringLiteral("kGroupKickNotif");
[[gnu::init_priority(101)]] const QString kChatBeDeleteNotification = QStringLiteral("ChatBeDelete");
[[gnu::init_priority(101)]] const QString kUpdateDraftSyncNotification =
    QStringLiteral("D_NOTIFICATION_UPDATE_DRAFT_SYNC");
[[gnu::init_priority(101)]] const QString kTagNameUpdateNotification =
    QStringLiteral("D_NOTIFICATION_TAG_NAME_UPDATEVIEW");
// This text and the next both contain "RECEICE" and differ only in MSG against CHATROOM, so a copy
// of one must change that word and nothing else.
[[gnu::init_priority(101)]] const QString kReceiveDeleteMsgRemoteControlNotification =
    QStringLiteral("D_NOTIFICATION_SYNCDELETE_RECEICE_DELETE_MSG_REMOTE_CONTROL");
[[gnu::init_priority(101)]] const QString kReceiveDeleteChatroomRemoteControlNotification =
    QStringLiteral("D_NOTIFICATION_SYNCDELETE_RECEICE_DELETE_CHATROOM_REMOTE_CONTROL");
// The userInfo key that goes with this name is not defined here. The header holds it as an inline
// constexpr pointer to char, which needs no construction at start-up and is not a QString like the
// keys in this file.
[[gnu::init_priority(101)]] const QString kCustomStickerUpdateNotification =
    QStringLiteral("D_NOTIFICATION_CUSTOM_STICKER_UPDATE_REMOTE_CONTROL");
[[gnu::init_priority(101)]] const QString kBoardDataUpdateNotification = QStringLiteral("D_BoardMeModel_DATA_UPDATE");
[[gnu::init_priority(101)]] const QString kBoardMeListPublishedNotification =
    QStringLiteral("D_BoardMeModel_LIST_PUBLISHED");
[[gnu::init_priority(101)]] const QString kVideoConvertAndUploadProgressNotification =
    QStringLiteral("VIDEO_CONVERT_AND_UPLOAD_PROGRESS_NOTIFICATION");
[[gnu::init_priority(101)]] const QString kVideoDownloadProgressNotification =
    QStringLiteral("VIDEO_DOWNLOAD_PROGRESS_NOTIFICATION");
// Posts come twice a second from an open chat view. If three views are open and posting, an
// observer runs six times a second, so its work has to stay small.
[[gnu::init_priority(101)]] const QString kRefreshTimerNotification = QStringLiteral("D_REFRESH_TIMER_NOTIFY");
[[gnu::init_priority(101)]] const QString kCreatingNoteCompleteNotification =
    QStringLiteral("NOTIFICATION_CREATINGNOTE_COMPLETE");
// This text contains the word CREATINGNOTEFILE where the previous one has CREATINGNOTE, and the
// objects differ too: a map with a file count here, a plain room id there. One handler for both
// has to tell them apart before it reads the object.
[[gnu::init_priority(101)]] const QString kOneCreatingNoteFileCompleteNotification =
    QStringLiteral("NOTIFICATION_ONE_CREATINGNOTEFILE_COMPLETE");
[[gnu::init_priority(101)]] const QString kUpdateAlbumNotification = QStringLiteral("D_NOTIFICATION_UPDATE_ALBUM");
[[gnu::init_priority(101)]] const QString kPopupLogoutNotification = QStringLiteral("MainVCPopupLogoutVC");
[[gnu::init_priority(101)]] const QString kPopupNormalAlertNotification = QStringLiteral("MainVCPopupNormalAlert");
[[gnu::init_priority(101)]] const QString kShowInAppNoteViewNotification =
    QStringLiteral("D_NOTIFICATION_SHOW_INAPP_NOTE_VIEW");
// This text and the next two are userInfo keys, not names to post. The account key also goes with
// the safe-box password, upload and download notifications, so changing it reaches well beyond the
// in-app note.
[[gnu::init_priority(101)]] const QString kNotifyAccountNameKey = QStringLiteral("K_NOTIFY_ACCOUNT_NAME");
[[gnu::init_priority(101)]] const QString kNotifyTitleKey = QStringLiteral("K_NOTIFY_TITLE");
[[gnu::init_priority(101)]] const QString kNotifyMessageKey = QStringLiteral("K_NOTIFY_MESSAGE");
[[gnu::init_priority(101)]] const QString kShowGalleryNotification = QStringLiteral("D_NOTIFICATION_SHOW_GALLERY");
[[gnu::init_priority(101)]] const QString kSelectGalleryItemNotification =
    QStringLiteral("D_NOTIFICATION_SELECT_GALLERY_ITEM");
[[gnu::init_priority(101)]] const QString kReloadGalleryNotification = QStringLiteral("D_NOTIFICATION_RELOAD_GALLERY");
[[gnu::init_priority(101)]] const QString kPopupAddContactNotification = QStringLiteral("MainVCPopupAddContactVC");
[[gnu::init_priority(101)]] const QString kPopupCreateGroupNotification = QStringLiteral("MainVCPopupCreateGroupVC");
[[gnu::init_priority(101)]] const QString kPopupCreateAnonymousGroupNotification =
    QStringLiteral("MainVCPopupCreateAnonymousGroupVC");
[[gnu::init_priority(101)]] const QString kPopupAnonymousGroupAdminSettingNotification =
    QStringLiteral("MainVCPopupAnonymousGroupAdminSettingVC");
[[gnu::init_priority(101)]] const QString kPopupCreateTagNotification = QStringLiteral("MainVCPopupCreateTagVC");
[[gnu::init_priority(101)]] const QString kPopupEditTagNotification = QStringLiteral("MainVCPopupEditTagVC");
[[gnu::init_priority(101)]] const QString kPopupEditGroupNotification = QStringLiteral("MainVCPopupEditGroupVC");
[[gnu::init_priority(101)]] const QString kPopupGroupBanMemberNotification =
    QStringLiteral("MainVCPopupGroupBanMemberVC");
[[gnu::init_priority(101)]] const QString kGoToChatroomNotification = QStringLiteral("D_NOTIFICATION_GO_TO_CHATROOM");
[[gnu::init_priority(101)]] const QString kChangeTabbarIndexNotification = QStringLiteral("D_CHANGE_TABBAR_INDEX");
[[gnu::init_priority(101)]] const QString kPostCreateOrUpdateNotification =
    QStringLiteral("D_NOTIFICATION_POST_CREATE_OR_UPDATE");
[[gnu::init_priority(101)]] const QString kPostViewReloadTableNotification = QStringLiteral("PostViewReloadTable");
[[gnu::init_priority(101)]] const QString kUpdateDeleteTimeNotification =
    QStringLiteral("D_NOTIFICATION_UPDATE_DELETE_TIME");
[[gnu::init_priority(101)]] const QString kShowWallpaperSettingNotification =
    QStringLiteral("D_NOTIFICATION_SHOW_WALLPAPER_SETTING");
[[gnu::init_priority(101)]] const QString kWallpaperChangeNotification =
    QStringLiteral("D_NOTIFICATION_WALLPAPER_CHANGE");
[[gnu::init_priority(101)]] const QString kReloadChatAppearanceNotification =
    QStringLiteral("D_Reload_Chat_Appearance");
[[gnu::init_priority(101)]] const QString kShowExportChatHistoryNotification =
    QStringLiteral("D_NOTIFICATION_SHOW_EXPORT_CHAT_HISTORY");
[[gnu::init_priority(101)]] const QString kShowExportChatHistoryProgressNotification =
    QStringLiteral("D_NOTIFICATION_SHOW_EXPORT_CHAT_HISTORY_PROGRESS");
[[gnu::init_priority(101)]] const QString kOpenScreenshotBySpaceNotification =
    QStringLiteral("D_NOTIFICATION_OPEN_SCREENSHOT_BY_SPACE");
[[gnu::init_priority(101)]] const QString kShowAlertTipNotification = QStringLiteral("D_NOTIFICATION_SHOW_ALERT_TIP");
[[gnu::init_priority(101)]] const QString kSeperatedWindowNotification =
    QStringLiteral("D_NOTIFICATION_SEPERATED_WINDOW");
// The four texts from here on begin with "notificationKey" although they are notification names,
// unlike kNotifyTitleKey and its neighbours, which really are userInfo keys.
[[gnu::init_priority(101)]] const QString kStickerSetsUpdateNotification =
    QStringLiteral("notificationKeyStickerSetsUpdate");
// The text says only "History". It means the sticker history, since the GIF history has a text of
// its own just below.
[[gnu::init_priority(101)]] const QString kStickerHistoryUpdateNotification =
    QStringLiteral("notificationKeyHistoryUpdate");
[[gnu::init_priority(101)]] const QString kGiphyHistoryUpdateNotification =
    QStringLiteral("notificationKeyGiphyHistoryUpdate");
[[gnu::init_priority(101)]] const QString kStickerSetDownloadUpdateNotification =
    QStringLiteral("notificationKeyStickerSetDownloadUpdate");
[[gnu::init_priority(101)]] const QString kShowStickerSelectorNotification = QStringLiteral("D_SHOW_STICKER_SELECTOR");
[[gnu::init_priority(101)]] const QString kHideStickerSelectorNotification = QStringLiteral("D_HIDE_STICKER_SELECTOR");
[[gnu::init_priority(101)]] const QString kShowKanbanNotification = QStringLiteral("D_NOTIFICATION_SHOW_KANBAN");
// KEEP_NAME also appears in the safe-box texts further down, yet this request concerns a kanban
// card. The sticker store request has the same part, so it does not mark a safe-box notification.
[[gnu::init_priority(101)]] const QString kShowCardNotification = QStringLiteral("D_NOTIFICATION_KEEP_NAME_SHOW_CARD");
[[gnu::init_priority(101)]] const QString kReloadMeKanbanNotification =
    QStringLiteral("D_NOTIFICATION_RELOAD_ME_KANBAN");
[[gnu::init_priority(101)]] const QString kCardFavouriteChangeNotification =
    QStringLiteral("D_NOTIFICATION_CARD_FAVOURITE_CHANGE");
[[gnu::init_priority(101)]] const QString kReloadKanbanNotification = QStringLiteral("D_NOTIFICATION_RELOAD_KANBAN");
[[gnu::init_priority(101)]] const QString kReloadBoardNotification = QStringLiteral("D_NOTIFICATION_RELOAD_BOARD");
[[gnu::init_priority(101)]] const QString kReloadCardInKanbanNotification =
    QStringLiteral("D_NOTIFICATION_RELOAD_CARD_IN_KANBAN");
[[gnu::init_priority(101)]] const QString kUpdateArchivedCardsNotification =
    QStringLiteral("D_NOTIFICATION_UPDATE_ARCHIVED_CARDS");
[[gnu::init_priority(101)]] const QString kPopupJoinGroupNotification = QStringLiteral("MainVCPopupJoinGroupVC");
[[gnu::init_priority(101)]] const QString kShowPersonalMomentNotification =
    QStringLiteral("D_NOTIFICATION_SHOW_PERSONAL_MOMENT");
[[gnu::init_priority(101)]] const QString kPopupGroupInviteNotification = QStringLiteral("MainVCPopupGroupInviteVC");
[[gnu::init_priority(101)]] const QString kPopupCreatePublicPostNotification =
    QStringLiteral("MainVCPopupCreatePublicPostVC");
[[gnu::init_priority(101)]] const QString kPopupPostDetailNotification = QStringLiteral("MainVCPopupPostDetailVC");
[[gnu::init_priority(101)]] const QString kShowStickerStoreNotification =
    QStringLiteral("D_NOTIFICATION_KEEP_NAME_SHOW_STICKER_STORE");
// Unlike the other safe-box notification texts, this one has no NAME_ after KEEP_, so it cannot be
// built from their shared prefix.
[[gnu::init_priority(101)]] const QString kKeepSetupNotification = QStringLiteral("D_NOTIFICATION_KEEP_SETUP");
[[gnu::init_priority(101)]] const QString kKeepPasswordNotification =
    QStringLiteral("D_NOTIFICATION_KEEP_NAME_KEEP_PASSWORD");
[[gnu::init_priority(101)]] const QString kKeepAddUploadNotification =
    QStringLiteral("D_NOTIFICATION_KEEP_NAME_ADD_UPLOAD");
[[gnu::init_priority(101)]] const QString kKeepRemoveUploadNotification =
    QStringLiteral("D_NOTIFICATION_KEEP_NAME_REMOVE_UPLOAD");
[[gnu::init_priority(101)]] const QString kKeepSyncNotification = QStringLiteral("D_NOTIFICATION_KEEP_NAME_SYNC");
// This key differs from kNotifyAccountNameKey ("K_NOTIFY_ACCOUNT_NAME"). Looking up the account of
// a sync notification with that other key finds nothing.
[[gnu::init_priority(101)]] const QString kKeepSyncAccountNameKey = QStringLiteral("D_NOTIFICATION_ACCOUNT_NAME");
// The userInfo holds the item alone, while the download notification below also carries the
// account name. A handler shared by both must not count on the account being there.
[[gnu::init_priority(101)]] const QString kKeepUploadFinishNotification =
    QStringLiteral("D_NOTIFICATION_KEEP_NAME_UPLOAD_FINISH");
[[gnu::init_priority(101)]] const QString kKeepDownloadFinishNotification =
    QStringLiteral("D_NOTIFICATION_KEEP_NAME_DOWNLOAD_FINISH");
[[gnu::init_priority(101)]] const QString kTagNameRequestSyncNotification =
    QStringLiteral("D_NOTIFICATION_TAG_NAME_REQUEST_SYNC");
[[gnu::init_priority(101)]] const QString kTagNameSyncFinishNotification =
    QStringLiteral("D_NOTIFICATION_TAG_NAME_SYNC_FINISH");
// A new name needs an extern declaration in the header and a definition here with the same
// attribute. Without the attribute it would be built at the default priority, and a global in
// another file could read it before its constructor has run.
[[gnu::init_priority(101)]] const QString kBubbleColorDidChangeNotification =
    QStringLiteral("AccountPreferenceBubbleColorDidChange");

}  // namespace foundation
