#pragma once
// What the files of ChatTableCellView share: interface-text keys, image names, colours and the
// small text helpers of the rows. Not for use outside the row.
#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

#include "ui/foundation/Palette.h"

class GroupInfo;
class MessageProtocol;

namespace chatlistrow {

// Interface-text keys.
inline constexpr char kSelfLabelKey[] = "msg_last_message_sender_self";
inline constexpr char kDraftKey[] = "Draft";
inline constexpr char kDeletedAccountKey[] = "Deleted Account";
inline constexpr char kDecodeFailKey[] = "msg_message_decode_fail";
inline constexpr char kPhotoKey[] = "photo_message";
inline constexpr char kRemovedKey[] = "msg_message_has_been_removed";
inline constexpr char kRemovedByAdminKey[] = "This message has been deleted by the admin.";
inline constexpr char kVoiceKey[] = "voice_message";
inline constexpr char kGifKey[] = "GIF";
inline constexpr char kStickerKey[] = "Sticker";
inline constexpr char kOtherHideKey[] = "msg_other_hide";
inline constexpr char kVideoKey[] = "video_message";
inline constexpr char kFileKey[] = "file_message";
inline constexpr char kContactKey[] = "contact";
inline constexpr char kAddedPostKey[] = "Added a new post";
inline constexpr char kYouForwardedPostKey[] = "You forwarded a post";
inline constexpr char kForwardedPostKey[] = "%@ forwarded a post.";
inline constexpr char kYouCommentedYourPostKey[] = "You commented on your post.";
inline constexpr char kYouCommentedPostKey[] = "You commented on a post.";
inline constexpr char kCommentedPostKey[] = "%@ commented on a post.";
inline constexpr char kYouCommentedOnsPostKey[] = "You commented on %@\u2019s post";
inline constexpr char kCommentedOnsPostKey[] = "%@ commented on %@'s post.";
inline constexpr char kLoadingKey[] = "msg_loading";
inline constexpr char kUnknownAnnounceFileKey[] = "msg_unknow_announce_file";
inline constexpr char kInvitedKey[] = "msg_invited";
inline constexpr char kLeaveConferenceKey[] = "%@ leave conference call.";
inline constexpr char kJoinConferenceKey[] = "%@ join conference call.";
inline constexpr char kRelatedMessagesKey[] = "related_messages";
inline constexpr char kContainKey[] = "contain";

// Image names.
inline constexpr char kOfficialProductImage[] = "icon_sign_official_brisvane";
inline constexpr char kOfficialImage[] = "icon_addcontacts_official_active";
inline constexpr char kBlockImage[] = "ic_block_red_24";
inline constexpr char kMuteImage[] = "icon_chatlist_mute";
inline constexpr char kGroupBadgeImage[] = "badge_identity_avatar_group_default_17_light";
inline constexpr char kFavoriteMarkImage[] = "component_avatar_mark_personal_favorite";
inline constexpr char kCheckBoxOnImage[] = "button_control_checkbox_on";
inline constexpr char kCheckBoxOffImage[] = "button_control_checkbox_off";
inline constexpr char kOfficialAvatarImage[] = "offcial_img";
inline constexpr char kPersonalHideoutImage[] = "icon_contacts_personal";
inline constexpr char kCallAnsweredImage[] = "answer";
inline constexpr char kCallDeclinedImage[] = "decline";

// Colours (hex texts for StyleUtil).
inline constexpr char kNameColor[] = DNMR_HEX_MAIN_TEXT;
inline constexpr char kPreviewColor[] = DNMR_HEX_SECONDARY_TEXT;
inline constexpr char kDraftColor[] = DNMR_HEX_DANGER;
inline constexpr char kHighlightColor[] = DNMR_HEX_ACCENT;

// The deployment setting naming the product's own official account.
inline constexpr char kOfficialAccountSetting[] = "officialAccountName";

QString text(const char* key);
QColor color(const char* hex);
// Of "\r\n", "\n" and "\r", the first that occurs is replaced everywhere by one space.
QString flattened(const QString& text);
// Every "\n" replaced by one space.
QString newlinesAsSpaces(const QString& text);
// The first n user-visible characters.
QString leadingCharacters(const QString& text, int n);
// server_time, else time.
std::optional<double> messageInstant(const MessageProtocol& message);
// The payload's value of the key as text; empty when absent or not a text.
QString payloadText(const MessageProtocol& message, const QString& key);
QJsonObject payloadObject(const MessageProtocol& message);
// A named image (StyleUtil), kept once loaded: rows are painted often.
QImage namedImage(const QString& name);
// A photo key that names a picture to load.
bool usablePhotoKey(const QString& photoKey);

// The text key of a media kind's preview line (photo, voice, GIF, video, file, sticker, contact);
// null for other kinds. Kind 102 is a group photo only.
const char* mediaKindKey(int kind, bool group);

// The kanban events whose line is the kanban source's text with the actor's name (the due date's
// is not: a group row puts the actor before it).
bool isKanbanEvent(int kind);
// The kanban and note lines through their registered sources; the message's own text until then.
QString kanbanContent(int kind, const MessageProtocol& message, const QString& displayName);
QString noteAnnounceString(int kind, const MessageProtocol& message, const QString& currentAccountName);
// A system notice's line (Announce::getGroupAnnounceString), kept per message object.
QString groupAnnounceString(const MessageProtocol& message, const QString& accountName,
                            const std::shared_ptr<GroupInfo>& group);

}  // namespace chatlistrow
