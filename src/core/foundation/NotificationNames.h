#pragma once
// Every notification name posted or observed through platform::NotificationCenter, exactly as
// the rest of the system writes them (misspellings included: observers match the text). The
// platform layer's own reports stay with their posters, below core: the power events in
// platform/PowerEvents.h and kNetworkReachabilityChangedNotification in platform/Reachability.h.
#include <QString>

namespace foundation {

// --- Application and session ---
extern const QString kApplicationDidBecomeActiveNotification;
// The application is about to stop being the active one (open chats save their drafts).
extern const QString kApplicationWillResignActiveNotification;
// Posted on the main queue: {"needlogout": 1, "reason"?}.
extern const QString kUserLogoutNotification;
extern const QString kLoginStatusChangeNotification;
// {"accountName": the account the service refused}.
extern const QString kApiReceiveTokenFailNotification;
extern const QString kReloadProfileNotification;
// {"chat": account name} or {"group": group id} or {"officialAccountChat": account name}.
extern const QString kLocalNotificationProcessNotification;
// Object: the key event (QEvent*).
extern const QString kShortcutPressedNotification;

// --- Socket and message service ---
// {"status_code", "status_desc"}: the socket's connection state.
extern const QString kMQTTConnectStatusNotification;
// Object: the account whose message box has something new.
extern const QString kReceiveMessageBoxNotification;
extern const QString kKanbanWebSocketNotification;
// The card window's form picked pictures for the cover picker; the object is the form's
// attachment list (QList of posts::PostCreateAttachItem pointers).
extern const QString kCardStyleFilesNotification;
extern const QString kUserTypingNotification;
extern const QString kGroupTypingNotification;
// {"Messages": the meeting's message text}.
extern const QString kMeetingMessageNotification;

// --- Message hub ---
// Coalesced every tick, posted on the notify queue: {"room", "chats"}.
extern const QString kMessageUpdatedMultiNotification;
extern const QString kMessageIncomingMultiNotification;
// Posted on the notify queue: {"groupID"}.
extern const QString kGroupReadUpdateNotification;
// Posted on the main queue: {"chat", "type"} or {"type"}.
extern const QString kMessageUpdatedImmediateNotification;
extern const QString kFeedbackIncomingNotification;
// The unread badges changed; no userInfo.
extern const QString kUpdateTabbarAppIconBadgeNotification;
// Object: the account name whose notification-list mark changed.
extern const QString kReloadNotificationListNotification;

// --- Rooms, contacts and groups ---
extern const QString kChatlistDataUpdateNotification;
// {"updateID": the contact's row id} or nothing.
extern const QString kContactDataUpdateNotification;
// {"group": GroupInfoPtr}.
extern const QString kGroupKickNotification;
// {"object": the room's row record}.
extern const QString kChatBeDeleteNotification;
extern const QString kUpdateDraftSyncNotification;
extern const QString kTagNameUpdateNotification;

// --- Remote controls (userInfo: the account name under the key each poster names) ---
extern const QString kReceiveDeleteMsgRemoteControlNotification;
extern const QString kReceiveDeleteChatroomRemoteControlNotification;
extern const QString kCustomStickerUpdateNotification;
// userInfo key of kCustomStickerUpdateNotification: the account whose custom stickers changed.
inline constexpr const char* kCustomStickerUpdateUserNameKey = "D_NOTIFICATION_CUSTOM_STICKER_UPDATE_USERINFO_USERNAME";
extern const QString kBoardDataUpdateNotification;
// The kanban list model published a list (the object is its account name): a my-kanbans page
// shown before the model existed takes it then.
extern const QString kBoardMeListPublishedNotification;

// --- Transfers ---
// Object: {"progress", "upload_key"} or the converting row.
extern const QString kVideoConvertAndUploadProgressNotification;
// Object: {"progress", "download_key"}.
extern const QString kVideoDownloadProgressNotification;
// Posted by an open chat view every 0.5 s (no object): bound message cells refresh their status line.
extern const QString kRefreshTimerNotification;
// Object: the room id of the note.
extern const QString kCreatingNoteCompleteNotification;
// Object: {"localNoteId", "finishFileCount"}.
extern const QString kOneCreatingNoteFileCompleteNotification;
// Object: the server's note id.
extern const QString kUpdateAlbumNotification;

// --- Requests to the main window (no object) ---
extern const QString kPopupLogoutNotification;
// {"msg": text}; without one the open pop-up only closes.
extern const QString kPopupNormalAlertNotification;
// {K_NOTIFY_ACCOUNT_NAME, K_NOTIFY_TITLE, K_NOTIFY_MESSAGE}: a note for the account, such as a
// second caller during a call. Nothing shows it yet.
extern const QString kShowInAppNoteViewNotification;
extern const QString kNotifyAccountNameKey;
extern const QString kNotifyTitleKey;
extern const QString kNotifyMessageKey;
// Object: [the room, the chat view]; the main window opens the chat's photo gallery.
extern const QString kShowGalleryNotification;
// Object: the photo the open gallery selects.
extern const QString kSelectGalleryItemNotification;
// Object: the room whose photos changed; its open gallery reads them again.
extern const QString kReloadGalleryNotification;
extern const QString kPopupAddContactNotification;
// {"type": "normal" or "temp", ...}.
extern const QString kPopupCreateGroupNotification;
extern const QString kPopupCreateAnonymousGroupNotification;
extern const QString kPopupAnonymousGroupAdminSettingNotification;
extern const QString kPopupCreateTagNotification;
// {"tag": the tag}: its editing window opens.
extern const QString kPopupEditTagNotification;
// {"group": the group record}: the group's editor opens.
extern const QString kPopupEditGroupNotification;
// {"group": the group record}: the group's banned members open.
extern const QString kPopupGroupBanMemberNotification;
// Object: {"room": the room, "chat": the message, optional}; the main window opens that room's
// chat, at the message when one is given.
extern const QString kGoToChatroomNotification;
// Observed by the tab bar: {"index": number}.
extern const QString kChangeTabbarIndexNotification;

// --- Conversations and their views ---
// Object: the post's record; an open chat of its room shows the post's notice again.
extern const QString kPostCreateOrUpdateNotification;
// No object; user info {"noteId", "delete"}: a post to friends was commented on or deleted.
extern const QString kPostViewReloadTableNotification;
// Object {"id": contact id or group id, "timer": seconds}.
extern const QString kUpdateDeleteTimeNotification;
// Object: the conversation whose wallpaper is to be chosen.
extern const QString kShowWallpaperSettingNotification;
// Object: the conversation whose wallpaper changed (none: the account's default one).
extern const QString kWallpaperChangeNotification;
// The chat appearance (font size, bubbles, wallpaper) changed; open chats draw again.
extern const QString kReloadChatAppearanceNotification;
// Object: the conversation whose history is to be exported; userInfo "RoomID" and "Group".
extern const QString kShowExportChatHistoryNotification;
// Object: the room id. The messages to write, the room name and the chosen file.
extern const QString kShowExportChatHistoryProgressNotification;
// The screen-capture hot key: the chat on screen starts a capture.
extern const QString kOpenScreenshotBySpaceNotification;
// The open one-to-one chat's peer is flagged: the main window shows its warning.
extern const QString kShowAlertTipNotification;
// Object: the room (ChatRoom, GroupInfo or a broadcast Tag) to open in a window of its own.
extern const QString kSeperatedWindowNotification;
// The sticker servicer's lists (no object, no user information): the shop, own, downloaded or
// custom list; the sticker history; the GIF history.
extern const QString kStickerSetsUpdateNotification;
extern const QString kStickerHistoryUpdateNotification;
extern const QString kGiphyHistoryUpdateNotification;
// A sticker set's pictures moved on: one fetched or failed, or the fetch finished (no object; user
// information: the set id under "productId").
extern const QString kStickerSetDownloadUpdateNotification;
// The sticker picker opens or closes (no object); chat inputs follow it.
extern const QString kShowStickerSelectorNotification;
extern const QString kHideStickerSelectorNotification;
// Ask the main window to open a room's kanban, and a card; the object is
// {"D_SHOW_KANBAN_ROOM_ID": room id, "D_SHOW_KANBAN_CARD_ID": card id}.
extern const QString kShowKanbanNotification;
extern const QString kShowCardNotification;
// The kanban window model's reports. The read mark was set: the my-kanbans page reloads (no
// object).
extern const QString kReloadMeKanbanNotification;
// A kanban became a favourite or stopped being one; the object is
// {"D_SHOW_KANBAN_ROOM_ID": room id, "D_SHOW_KANBAN_IS_FAVORITE": 1 or 0} (keys in
// core/kanban/BoardHomeModel.h).
extern const QString kCardFavouriteChangeNotification;
// Reloads of an open kanban window, posted by the card and archived-cards windows: the kanban
// (the object is its kanban id), one list ({"D_SHOW_KANBAN_KANBAN_ID", "D_SHOW_KANBAN_BOARD_ID"})
// and one card ({"D_SHOW_KANBAN_KANBAN_ID", "D_SHOW_KANBAN_CARD_ID"}).
extern const QString kReloadKanbanNotification;
extern const QString kReloadBoardNotification;
extern const QString kReloadCardInKanbanNotification;
// A card was archived; the object is the kanban id (the archived-cards window reloads).
extern const QString kUpdateArchivedCardsNotification;
// Posted (object none) for the main window's group join window; user info {"group": the stored
// GroupInfoPtr} when the group is known here, else {"dataDict", "qrCodeToken"}.
extern const QString kPopupJoinGroupNotification;
// A contact's moments open; the object is {"momentTargetID": the contact's user id}.
extern const QString kShowPersonalMomentNotification;
// {"group": the group record}: the invite view of the group's members window opens.
extern const QString kPopupGroupInviteNotification;
// The moment editor opens (no user info).
extern const QString kPopupCreatePublicPostNotification;
// {"Post": the post record}: its post or album window opens.
extern const QString kPopupPostDetailNotification;
// Object: a sticker set id (optional); the main window's sticker store opens at that set.
extern const QString kShowStickerStoreNotification;
// Posted by the safe-box servicer when it is made, on the making thread.
extern const QString kKeepSetupNotification;
// {K_NOTIFY_ACCOUNT_NAME}: the account's safe-box password prompt opens when the server holds a
// backup of a key this device lacks.
extern const QString kKeepPasswordNotification;
// {K_NOTIFY_ACCOUNT_NAME, D_NOTIFICATION_KEEP_USERINFO_MSG: the new item, already stored}: a
// safe-box item was made; the account's servicer queues its upload.
extern const QString kKeepAddUploadNotification;
// {K_NOTIFY_ACCOUNT_NAME, D_NOTIFICATION_KEEP_USERINFO_MSG}: an item's upload is dropped.
extern const QString kKeepRemoveUploadNotification;
// {D_NOTIFICATION_ACCOUNT_NAME, D_NOTIFICATION_KEEP_USERINFO_SYNC_ENABLE: boolean}: the account's
// safe-box sync goes on (its key was restored) or off.
extern const QString kKeepSyncNotification;
// The account key of the safe-box sync notification's userInfo.
extern const QString kKeepSyncAccountNameKey;
// {D_NOTIFICATION_KEEP_USERINFO_MSG}: an item's upload ended.
extern const QString kKeepUploadFinishNotification;
// {D_NOTIFICATION_KEEP_USERINFO_MSG, K_NOTIFY_ACCOUNT_NAME}: an item's files are present.
extern const QString kKeepDownloadFinishNotification;

// --- Tags and preferences ---
// A tag window learnt that a tag is gone on the service: the servicer fetches every tag again.
extern const QString kTagNameRequestSyncNotification;
// Posted at the end of every tag sync, on the queue that ended it.
extern const QString kTagNameSyncFinishNotification;
// Posted (object: the account name) on the setting thread after the bubble colour was stored, so
// that readers keeping the account's bubble style can drop it.
extern const QString kBubbleColorDidChangeNotification;

}  // namespace foundation
