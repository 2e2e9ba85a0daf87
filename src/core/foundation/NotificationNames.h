#pragma once
// Every notification name posted or observed through platform::NotificationCenter, exactly as
// the rest of the system writes them (misspellings included: observers match the text). The
// platform layer's own reports stay with their posters, below core: the power events in
// platform/PowerEvents.h and kNetworkReachabilityChangedNotification in platform/Reachability.h.
#include <QString>

namespace foundation {

// --- Application and session ---
inline const QString kApplicationDidBecomeActiveNotification =
    QStringLiteral("NSApplicationDidBecomeActiveNotification");
// The application is about to stop being the active one (open chats save their drafts).
inline const QString kApplicationWillResignActiveNotification =
    QStringLiteral("NSApplicationWillResignActiveNotification");
// Posted on the main queue: {"needlogout": 1, "reason"?}.
inline const QString kUserLogoutNotification = QStringLiteral("userLogout");
inline const QString kLoginStatusChangeNotification = QStringLiteral("D_NOTIFICATION_LOGIN_STATUS_CHANGE");
// {"accountName": the account the service refused}.
inline const QString kApiReceiveTokenFailNotification = QStringLiteral("D_NOTIFICATION_API_RECEIVE_TOKEN_FAIL");
inline const QString kReloadProfileNotification = QStringLiteral("D_NOTIFICATION_RELOAD_PROFILE");
// {"chat": account name} or {"group": group id} or {"officialAccountChat": account name}.
inline const QString kLocalNotificationProcessNotification = QStringLiteral("localNotificationProcess");
// Object: the key event (QEvent*).
inline const QString kShortcutPressedNotification = QStringLiteral("D_NOTIFICATION_SHORTCUT_PRESSED");

// --- Socket and message service ---
// {"status_code", "status_desc"}: the socket's connection state.
inline const QString kMQTTConnectStatusNotification = QStringLiteral("kMQTTConnectStatusNoification");
// Object: the account whose message box has something new.
inline const QString kReceiveMessageBoxNotification = QStringLiteral("D_NOTIFICATION_RECEIVE_MQTT_MESSAGE_MESSAGEBOX");
inline const QString kKanbanWebSocketNotification = QStringLiteral("D_NOTIFICATION_KANBAN_WEBSOCKET");
// The card window's form picked pictures for the cover picker; the object is the form's
// attachment list (QList of posts::PostCreateAttachItem pointers).
inline const QString kCardStyleFilesNotification = QStringLiteral("D_NOTIFICATION_CARD_STYLE_FILES");
inline const QString kUserTypingNotification = QStringLiteral("UserTypingMsgNotify");
inline const QString kGroupTypingNotification = QStringLiteral("GroupTypingMsgNotify");
// {"Messages": the meeting's message text}.
inline const QString kMeetingMessageNotification = QStringLiteral("RECEIVE_CHAT_MESSAGE");

// --- Message hub ---
// Coalesced every tick, posted on the notify queue: {"room", "chats"}.
inline const QString kMessageUpdatedMultiNotification = QStringLiteral("NOTIFICATION_MESSAGE_UPDATED_MUTLI");
inline const QString kMessageIncomingMultiNotification = QStringLiteral("NOTIFICATION_MESSAGE_INCOMMING_MUTLI");
// Posted on the notify queue: {"groupID"}.
inline const QString kGroupReadUpdateNotification = QStringLiteral("NOTIFICATION_GROUP_READ_UPDATE");
// Posted on the main queue: {"chat", "type"} or {"type"}.
inline const QString kMessageUpdatedImmediateNotification = QStringLiteral("NOTIFICATION_MESSAGE_UPDATED_IMMEDIATE");
inline const QString kFeedbackIncomingNotification = QStringLiteral("NOTIFICATION_FEEDBACK_INCOMMING");
// The unread badges changed; no userInfo.
inline const QString kUpdateTabbarAppIconBadgeNotification =
    QStringLiteral("D_NOTIFICATION_UPDATE_TABBAR_APPICON_BADGE");
// Object: the account name whose notification-list mark changed.
inline const QString kReloadNotificationListNotification = QStringLiteral("D_NOTIFICATION_RELOAD_NOTIFICATION_LIST");

// --- Rooms, contacts and groups ---
inline const QString kChatlistDataUpdateNotification = QStringLiteral("kChatlistDataUpdate");
// {"updateID": the contact's row id} or nothing.
inline const QString kContactDataUpdateNotification = QStringLiteral("kConatctDataUpdate");
// {"group": GroupInfoPtr}.
inline const QString kGroupKickNotification = QStringLiteral("kGroupKickNotif");
// {"object": the room's row record}.
inline const QString kChatBeDeleteNotification = QStringLiteral("ChatBeDelete");
inline const QString kUpdateDraftSyncNotification = QStringLiteral("D_NOTIFICATION_UPDATE_DRAFT_SYNC");
inline const QString kTagNameUpdateNotification = QStringLiteral("D_NOTIFICATION_TAG_NAME_UPDATEVIEW");

// --- Remote controls (userInfo: the account name under the key each poster names) ---
inline const QString kReceiveDeleteMsgRemoteControlNotification =
    QStringLiteral("D_NOTIFICATION_SYNCDELETE_RECEICE_DELETE_MSG_REMOTE_CONTROL");
inline const QString kReceiveDeleteChatroomRemoteControlNotification =
    QStringLiteral("D_NOTIFICATION_SYNCDELETE_RECEICE_DELETE_CHATROOM_REMOTE_CONTROL");
inline const QString kCustomStickerUpdateNotification =
    QStringLiteral("D_NOTIFICATION_CUSTOM_STICKER_UPDATE_REMOTE_CONTROL");
// userInfo key of kCustomStickerUpdateNotification: the account whose custom stickers changed.
inline constexpr const char* kCustomStickerUpdateUserNameKey = "D_NOTIFICATION_CUSTOM_STICKER_UPDATE_USERINFO_USERNAME";
inline const QString kBoardDataUpdateNotification = QStringLiteral("D_BoardMeModel_DATA_UPDATE");
// The kanban list model published a list (the object is its account name): a my-kanbans page
// shown before the model existed takes it then.
inline const QString kBoardMeListPublishedNotification = QStringLiteral("D_BoardMeModel_LIST_PUBLISHED");

// --- Transfers ---
// Object: {"progress", "upload_key"} or the converting row.
inline const QString kVideoConvertAndUploadProgressNotification =
    QStringLiteral("VIDEO_CONVERT_AND_UPLOAD_PROGRESS_NOTIFICATION");
// Object: {"progress", "download_key"}.
inline const QString kVideoDownloadProgressNotification = QStringLiteral("VIDEO_DOWNLOAD_PROGRESS_NOTIFICATION");
// Posted by an open chat view every 0.5 s (no object): bound message cells refresh their status line.
inline const QString kRefreshTimerNotification = QStringLiteral("D_REFRESH_TIMER_NOTIFY");
// Object: the room id of the note.
inline const QString kCreatingNoteCompleteNotification = QStringLiteral("NOTIFICATION_CREATINGNOTE_COMPLETE");
// Object: {"localNoteId", "finishFileCount"}.
inline const QString kOneCreatingNoteFileCompleteNotification =
    QStringLiteral("NOTIFICATION_ONE_CREATINGNOTEFILE_COMPLETE");
// Object: the server's note id.
inline const QString kUpdateAlbumNotification = QStringLiteral("D_NOTIFICATION_UPDATE_ALBUM");

// --- Requests to the main window (no object) ---
inline const QString kPopupLogoutNotification = QStringLiteral("MainVCPopupLogoutVC");
// {"msg": text}; without one the open pop-up only closes.
inline const QString kPopupNormalAlertNotification = QStringLiteral("MainVCPopupNormalAlert");
// {K_NOTIFY_ACCOUNT_NAME, K_NOTIFY_TITLE, K_NOTIFY_MESSAGE}: a note for the account, such as a
// second caller during a call. Nothing shows it yet.
inline const QString kShowInAppNoteViewNotification = QStringLiteral("D_NOTIFICATION_SHOW_INAPP_NOTE_VIEW");
inline const QString kNotifyAccountNameKey = QStringLiteral("K_NOTIFY_ACCOUNT_NAME");
inline const QString kNotifyTitleKey = QStringLiteral("K_NOTIFY_TITLE");
inline const QString kNotifyMessageKey = QStringLiteral("K_NOTIFY_MESSAGE");
// Object: [the room, the chat view]; the main window opens the chat's photo gallery.
inline const QString kShowGalleryNotification = QStringLiteral("D_NOTIFICATION_SHOW_GALLERY");
// Object: the photo the open gallery selects.
inline const QString kSelectGalleryItemNotification = QStringLiteral("D_NOTIFICATION_SELECT_GALLERY_ITEM");
// Object: the room whose photos changed; its open gallery reads them again.
inline const QString kReloadGalleryNotification = QStringLiteral("D_NOTIFICATION_RELOAD_GALLERY");
inline const QString kPopupAddContactNotification = QStringLiteral("MainVCPopupAddContactVC");
// {"type": "normal" or "temp", ...}.
inline const QString kPopupCreateGroupNotification = QStringLiteral("MainVCPopupCreateGroupVC");
inline const QString kPopupCreateAnonymousGroupNotification = QStringLiteral("MainVCPopupCreateAnonymousGroupVC");
inline const QString kPopupAnonymousGroupAdminSettingNotification =
    QStringLiteral("MainVCPopupAnonymousGroupAdminSettingVC");
inline const QString kPopupCreateTagNotification = QStringLiteral("MainVCPopupCreateTagVC");
// {"tag": the tag}: its editing window opens.
inline const QString kPopupEditTagNotification = QStringLiteral("MainVCPopupEditTagVC");
// {"group": the group record}: the group's editor opens.
inline const QString kPopupEditGroupNotification = QStringLiteral("MainVCPopupEditGroupVC");
// {"group": the group record}: the group's banned members open.
inline const QString kPopupGroupBanMemberNotification = QStringLiteral("MainVCPopupGroupBanMemberVC");
// Object: {"room": the room, "chat": the message, optional}; the main window opens that room's
// chat, at the message when one is given.
inline const QString kGoToChatroomNotification = QStringLiteral("D_NOTIFICATION_GO_TO_CHATROOM");
// Observed by the tab bar: {"index": number}.
inline const QString kChangeTabbarIndexNotification = QStringLiteral("D_CHANGE_TABBAR_INDEX");

// --- Conversations and their views ---
// Object: the post's record; an open chat of its room shows the post's notice again.
inline const QString kPostCreateOrUpdateNotification = QStringLiteral("D_NOTIFICATION_POST_CREATE_OR_UPDATE");
// No object; user info {"noteId", "delete"}: a post to friends was commented on or deleted.
inline const QString kPostViewReloadTableNotification = QStringLiteral("PostViewReloadTable");
// Object {"id": contact id or group id, "timer": seconds}.
inline const QString kUpdateDeleteTimeNotification = QStringLiteral("D_NOTIFICATION_UPDATE_DELETE_TIME");
// Object: the conversation whose wallpaper is to be chosen.
inline const QString kShowWallpaperSettingNotification = QStringLiteral("D_NOTIFICATION_SHOW_WALLPAPER_SETTING");
// Object: the conversation whose wallpaper changed (none: the account's default one).
inline const QString kWallpaperChangeNotification = QStringLiteral("D_NOTIFICATION_WALLPAPER_CHANGE");
// The chat appearance (font size, bubbles, wallpaper) changed; open chats draw again.
inline const QString kReloadChatAppearanceNotification = QStringLiteral("D_Reload_Chat_Appearance");
// Object: the conversation whose history is to be exported; userInfo "RoomID" and "Group".
inline const QString kShowExportChatHistoryNotification = QStringLiteral("D_NOTIFICATION_SHOW_EXPORT_CHAT_HISTORY");
// Object: the room id. The messages to write, the room name and the chosen file.
inline const QString kShowExportChatHistoryProgressNotification =
    QStringLiteral("D_NOTIFICATION_SHOW_EXPORT_CHAT_HISTORY_PROGRESS");
// The screen-capture hot key: the chat on screen starts a capture.
inline const QString kOpenScreenshotBySpaceNotification = QStringLiteral("D_NOTIFICATION_OPEN_SCREENSHOT_BY_SPACE");
// The open one-to-one chat's peer is flagged: the main window shows its warning.
inline const QString kShowAlertTipNotification = QStringLiteral("D_NOTIFICATION_SHOW_ALERT_TIP");
// Object: the room (ChatRoom, GroupInfo or a broadcast Tag) to open in a window of its own.
inline const QString kSeperatedWindowNotification = QStringLiteral("D_NOTIFICATION_SEPERATED_WINDOW");
// The sticker servicer's lists (no object, no user information): the shop, own, downloaded or
// custom list; the sticker history; the GIF history.
inline const QString kStickerSetsUpdateNotification = QStringLiteral("notificationKeyStickerSetsUpdate");
inline const QString kStickerHistoryUpdateNotification = QStringLiteral("notificationKeyHistoryUpdate");
inline const QString kGiphyHistoryUpdateNotification = QStringLiteral("notificationKeyGiphyHistoryUpdate");
// A sticker set's pictures moved on: one fetched or failed, or the fetch finished (no object; user
// information: the set id under "productId").
inline const QString kStickerSetDownloadUpdateNotification = QStringLiteral("notificationKeyStickerSetDownloadUpdate");
// The sticker picker opens or closes (no object); chat inputs follow it.
inline const QString kShowStickerSelectorNotification = QStringLiteral("D_SHOW_STICKER_SELECTOR");
inline const QString kHideStickerSelectorNotification = QStringLiteral("D_HIDE_STICKER_SELECTOR");
// Ask the main window to open a room's kanban, and a card; the object is
// {"D_SHOW_KANBAN_ROOM_ID": room id, "D_SHOW_KANBAN_CARD_ID": card id}.
inline const QString kShowKanbanNotification = QStringLiteral("D_NOTIFICATION_SHOW_KANBAN");
inline const QString kShowCardNotification = QStringLiteral("D_NOTIFICATION_KEEP_NAME_SHOW_CARD");
// The kanban window model's reports. The read mark was set: the my-kanbans page reloads (no
// object).
inline const QString kReloadMeKanbanNotification = QStringLiteral("D_NOTIFICATION_RELOAD_ME_KANBAN");
// A kanban became a favourite or stopped being one; the object is
// {"D_SHOW_KANBAN_ROOM_ID": room id, "D_SHOW_KANBAN_IS_FAVORITE": 1 or 0} (keys in
// core/kanban/BoardHomeModel.h).
inline const QString kCardFavouriteChangeNotification = QStringLiteral("D_NOTIFICATION_CARD_FAVOURITE_CHANGE");
// Reloads of an open kanban window, posted by the card and archived-cards windows: the kanban
// (the object is its kanban id), one list ({"D_SHOW_KANBAN_KANBAN_ID", "D_SHOW_KANBAN_BOARD_ID"})
// and one card ({"D_SHOW_KANBAN_KANBAN_ID", "D_SHOW_KANBAN_CARD_ID"}).
inline const QString kReloadKanbanNotification = QStringLiteral("D_NOTIFICATION_RELOAD_KANBAN");
inline const QString kReloadBoardNotification = QStringLiteral("D_NOTIFICATION_RELOAD_BOARD");
inline const QString kReloadCardInKanbanNotification = QStringLiteral("D_NOTIFICATION_RELOAD_CARD_IN_KANBAN");
// A card was archived; the object is the kanban id (the archived-cards window reloads).
inline const QString kUpdateArchivedCardsNotification = QStringLiteral("D_NOTIFICATION_UPDATE_ARCHIVED_CARDS");
// Posted (object none) for the main window's group join window; user info {"group": the stored
// GroupInfoPtr} when the group is known here, else {"dataDict", "qrCodeToken"}.
inline const QString kPopupJoinGroupNotification = QStringLiteral("MainVCPopupJoinGroupVC");
// A contact's moments open; the object is {"momentTargetID": the contact's user id}.
inline const QString kShowPersonalMomentNotification = QStringLiteral("D_NOTIFICATION_SHOW_PERSONAL_MOMENT");
// {"group": the group record}: the invite view of the group's members window opens.
inline const QString kPopupGroupInviteNotification = QStringLiteral("MainVCPopupGroupInviteVC");
// The moment editor opens (no user info).
inline const QString kPopupCreatePublicPostNotification = QStringLiteral("MainVCPopupCreatePublicPostVC");
// {"Post": the post record}: its post or album window opens.
inline const QString kPopupPostDetailNotification = QStringLiteral("MainVCPopupPostDetailVC");
// Object: a sticker set id (optional); the main window's sticker store opens at that set.
inline const QString kShowStickerStoreNotification = QStringLiteral("D_NOTIFICATION_KEEP_NAME_SHOW_STICKER_STORE");
// Posted by the safe-box servicer when it is made, on the making thread.
inline const QString kKeepSetupNotification = QStringLiteral("D_NOTIFICATION_KEEP_SETUP");
// {K_NOTIFY_ACCOUNT_NAME}: the account's safe-box password prompt opens when the server holds a
// backup of a key this device lacks.
inline const QString kKeepPasswordNotification = QStringLiteral("D_NOTIFICATION_KEEP_NAME_KEEP_PASSWORD");
// {K_NOTIFY_ACCOUNT_NAME, D_NOTIFICATION_KEEP_USERINFO_MSG: the new item, already stored}: a
// safe-box item was made; the account's servicer queues its upload.
inline const QString kKeepAddUploadNotification = QStringLiteral("D_NOTIFICATION_KEEP_NAME_ADD_UPLOAD");
// {K_NOTIFY_ACCOUNT_NAME, D_NOTIFICATION_KEEP_USERINFO_MSG}: an item's upload is dropped.
inline const QString kKeepRemoveUploadNotification = QStringLiteral("D_NOTIFICATION_KEEP_NAME_REMOVE_UPLOAD");
// {D_NOTIFICATION_ACCOUNT_NAME, D_NOTIFICATION_KEEP_USERINFO_SYNC_ENABLE: boolean}: the account's
// safe-box sync goes on (its key was restored) or off.
inline const QString kKeepSyncNotification = QStringLiteral("D_NOTIFICATION_KEEP_NAME_SYNC");
// The account key of the safe-box sync notification's userInfo.
inline const QString kKeepSyncAccountNameKey = QStringLiteral("D_NOTIFICATION_ACCOUNT_NAME");
// {D_NOTIFICATION_KEEP_USERINFO_MSG}: an item's upload ended.
inline const QString kKeepUploadFinishNotification = QStringLiteral("D_NOTIFICATION_KEEP_NAME_UPLOAD_FINISH");
// {D_NOTIFICATION_KEEP_USERINFO_MSG, K_NOTIFY_ACCOUNT_NAME}: an item's files are present.
inline const QString kKeepDownloadFinishNotification = QStringLiteral("D_NOTIFICATION_KEEP_NAME_DOWNLOAD_FINISH");

// --- Tags and preferences ---
// A tag window learnt that a tag is gone on the service: the servicer fetches every tag again.
inline const QString kTagNameRequestSyncNotification = QStringLiteral("D_NOTIFICATION_TAG_NAME_REQUEST_SYNC");
// Posted at the end of every tag sync, on the queue that ended it.
inline const QString kTagNameSyncFinishNotification = QStringLiteral("D_NOTIFICATION_TAG_NAME_SYNC_FINISH");
// Posted (object: the account name) on the setting thread after the bubble colour was stored, so
// that readers keeping the account's bubble style can drop it.
inline const QString kBubbleColorDidChangeNotification = QStringLiteral("AccountPreferenceBubbleColorDidChange");

}  // namespace foundation
