#pragma once
// The numbers that tell messages apart: the kind of a stored message row (column msg_type of
// Message, GroupMessage, BroadcastMessage and AlbumMedia, message_type of a scheduled message),
// the "type" of an envelope on the wire, and the type of a notification-list entry. A row
// keeps its envelope's number except for the envelope types listed apart below. A few kinds
// the system names only by number and no code here tells apart (rows 105, 300, 3000; the old
// envelope types 80, 81, 120 to 123 and 3001, and 12, 77, 91) have no name here and stay
// numbers in the SQL and lists that name them.
namespace foundation {

// --- Kinds of message rows; each is also its envelope's type unless listed further down ---
inline constexpr int kTypeText = 0;
inline constexpr int kTypeCall = 1;  // call record made by the call engine
inline constexpr int kTypeImage = 2;
inline constexpr int kTypeVoice = 3;
inline constexpr int kTypeAnnouncement = 4;  // group system notice; the notice's own type is in the send status
inline constexpr int kTypeVideo = 6;
inline constexpr int kTypeGif = 7;
inline constexpr int kTypeFile = 8;
inline constexpr int kTypeAlbum = 9;
inline constexpr int kTypePin = 30;
inline constexpr int kTypeSticker = 33;
inline constexpr int kTypeContactCard = 34;
inline constexpr int kTypeCallHistory = 35;         // posted by the service after a call
inline constexpr int kTypeAnnouncementPhoto = 102;  // the photo of an announcement
inline constexpr int kTypeAnnouncementFile = 103;   // an announcement with a file
// Group texts drawn with the official look (the service's avatar and name); a 101 that was
// edited is drawn in red.
inline constexpr int kTypeOfficialText5 = 5;
inline constexpr int kTypeOfficialText101 = 101;
inline constexpr int kTypeConference = 130;  // a member's attendance of a group call changed
inline constexpr int kTypeReaction = 200;    // hidden carrier of a reaction
inline constexpr int kTypeStatusNotice = 301;
inline constexpr int kTypeHideoutWelcomeTip = 302;  // the hideout's welcome tip, made in memory, never stored
// The ends of a message: removed (text and files cleared, the row stays), removed by a delete
// time (a room's history cleared, a group's survival time), and undecryptable for good.
inline constexpr int kTypeHidden = 400;
inline constexpr int kTypeRemovedByTimer = 401;
inline constexpr int kTypeDecodeFailed = 402;
inline constexpr int kTypeUnsupported = 507;  // shown as "msg_other_hide"
// Texts with a bracketed tag, drawn as the unsupported kind is; the chat list previews them as
// the media their tag names.
inline constexpr int kTypeTaggedPhoto = 501;
inline constexpr int kTypeTaggedVoice = 502;
inline constexpr int kTypeTaggedGif = 503;
inline constexpr int kTypeTaggedText = 504;

// The send status of a received row whose payload is not decrypted yet (column status).
inline constexpr int kSendStatusNotDecoded = -2;

// Post notices.
inline constexpr int kTypePostAdded = 700;
inline constexpr int kTypePostShared = 701;
inline constexpr int kTypePostCommented = 702;
// Note and album notices of a room.
inline constexpr int kTypeAlbumPosted = 710;
inline constexpr int kTypeAlbumItemsAdded = 711;
inline constexpr int kTypeAlbumItemsDeleted = 712;
inline constexpr int kTypeAlbumDeleted = 713;
inline constexpr int kTypeAlbumRenamed = 714;
inline constexpr int kTypeAlbumCoverChanged = 715;
inline constexpr int kTypeTransferPoint = 800;
// Kanban notices.
inline constexpr int kTypeKanbanCardAdded = 900;
inline constexpr int kTypeKanbanCardMoved = 901;
inline constexpr int kTypeKanbanCardEvent = 902;
inline constexpr int kTypeKanbanDueSoon = 903;
inline constexpr int kTypeKanbanOverdue = 904;
inline constexpr int kTypeKanbanDelegateSet = 905;
inline constexpr int kTypeKanbanCardShared = 906;
inline constexpr int kTypeKanbanAllCardsMoved = 907;
inline constexpr int kTypeKanbanShared = 908;
inline constexpr int kTypeKanbanDueDateAdded = 909;

// --- Envelope types that differ from the row's kind or make no row ---
inline constexpr int kWireImage = 4;
inline constexpr int kWireVoice = 5;
inline constexpr int kWireReadReceipt = 11;
inline constexpr int kWireOtherText = 60;     // another envelope stored as a text
inline constexpr int kWireOtherImage = 61;    // another envelope stored as an image
inline constexpr int kWireBusinessMenu = 62;  // service-account menu; no effect
inline constexpr int kWireBotDelete = 63;     // a delete on a bot broadcast
inline constexpr int kWireDelete = 70;        // delete for everyone
inline constexpr int kWireEdit = 71;
inline constexpr int kWireDeleteForMe = 72;
inline constexpr int kWireDeleteRooms = 73;
inline constexpr int kWireDraftSync = 74;
inline constexpr int kWireKeySaved = 90;
inline constexpr int kWireKeyAsked = 92;
inline constexpr int kWireKeyAnnouncement = 190;
inline constexpr int kWireReminder = 400;
inline constexpr int kWireReminderNoRead = 401;
inline constexpr int kWireGroupAnnouncement = 412;  // stored as a group system notice
// Scheduled messages, which the server delivers at their trigger time; stored as text, image,
// voice, video and file.
inline constexpr int kWireScheduledText = 600;
inline constexpr int kWireScheduledImage = 604;
inline constexpr int kWireScheduledVoice = 605;
inline constexpr int kWireScheduledVideo = 606;
inline constexpr int kWireScheduledFile = 608;
inline constexpr int kWireLogUpload = 1000;  // a request to upload the log files

// --- Announcement kinds of the account's activity topic (also notification-list types) ---
inline constexpr int kActivityPostLiked = 703;
inline constexpr int kActivityCommentMention = 705;
inline constexpr int kActivityComment = 706;
inline constexpr int kActivityNewPost = 707;
inline constexpr int kActivityReply = 708;
inline constexpr int kActivityNotice = 801;

// --- Types of notification-list entries (the others are the kinds above they come from) ---
inline constexpr int kNotificationListMention = kTypeText;    // a mention in a group text
inline constexpr int kNotificationListDeleted = kWireDelete;  // messages deleted by a peer
inline constexpr int kNotificationListReaction = kTypeReaction;
inline constexpr int kNotificationListContactAdded = 4;
inline constexpr int kNotificationListGroupJoined = 5;
inline constexpr int kNotificationListAnonymousGroupJoined = 6;
inline constexpr int kNotificationListReminder = kWireReminder;
inline constexpr int kNotificationListReminderUnread = kWireReminderNoRead;
inline constexpr int kNotificationListRemindMe = 402;
inline constexpr int kNotificationListPostEvent704 = 704;     // no writer; picking it does nothing
inline constexpr int kNotificationListAnnouncement802 = 802;  // listed, but nothing writes it
inline constexpr int kNotificationListFirstRefused = 909;     // creation refuses this and above

}  // namespace foundation
