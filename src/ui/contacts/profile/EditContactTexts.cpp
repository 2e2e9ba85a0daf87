// The texts of EditContactTexts.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/contacts/profile/EditContactTexts.h"

namespace editcontact {

// Priority 101 has these strings built before objects of default priority in other files, so a
// static there can copy one during start-up. Lower numbers run earlier, and GCC keeps those up to
// 100 for itself. The attribute belongs to a single definition, so a new constant needs its own.
[[gnu::init_priority(101)]] const QString kContactEditTitleKey = QStringLiteral("item_contact_edit");
// A lookup key, even where it reads like finished English: changing its case or spaces makes it a
// different key.
[[gnu::init_priority(101)]] const QString kRemarkTitleKey = QStringLiteral("Remark");
[[gnu::init_priority(101)]] const QString kTagsTitleKey = QStringLiteral("Tags");
[[gnu::init_priority(101)]] const QString kChooseContactsTitleKey = QStringLiteral("choose_contacts");
[[gnu::init_priority(101)]] const QString kChatKey = QStringLiteral("btn_chat");
[[gnu::init_priority(101)]] const QString kVoiceCallsKey = QStringLiteral("Voice Calls");
[[gnu::init_priority(101)]] const QString kVideoCallsKey = QStringLiteral("msg_status_video_calling");
[[gnu::init_priority(101)]] const QString kMomentKey = QStringLiteral("Moment");
[[gnu::init_priority(101)]] const QString kAddNoteKey = QStringLiteral("Add note");
[[gnu::init_priority(101)]] const QString kMoreKey = QStringLiteral("More");
[[gnu::init_priority(101)]] const QString kWordLimitKey = QStringLiteral("The word limit has been reached");
[[gnu::init_priority(101)]] const QString kJointGroupKey = QStringLiteral("Joint group");
[[gnu::init_priority(101)]] const QString kRemoveMembersKey = QStringLiteral("Remove Members");
// Paired with kUnmuteImage and shown while the member is banned; kBlockMessageKey and kMuteImage
// are for the other state.
[[gnu::init_priority(101)]] const QString kUnblockedMessagesKey = QStringLiteral("Unblocked messages");
[[gnu::init_priority(101)]] const QString kBlockMessageKey = QStringLiteral("Block message");
// Shown with kResetManagerImage for an administrator; kSetupAdminKey goes with kSetManagerImage.
[[gnu::init_priority(101)]] const QString kRemoveAdminKey = QStringLiteral("Remove Admin");
[[gnu::init_priority(101)]] const QString kSetupAdminKey = QStringLiteral("Setup Admin");
// The text is used as a format and receives the member's name as its one argument, so a
// translation has to keep the place for it.
[[gnu::init_priority(101)]] const QString kConfirmKickKey = QStringLiteral("confirm_kick_group_member");
// OfficeAccountRecommendCell names this badge and the next two images in constants of its own, so
// a renamed image must be changed there too.
[[gnu::init_priority(101)]] const QString kOfficialActiveImage = QStringLiteral("icon_addcontacts_official_active");
[[gnu::init_priority(101)]] const QString kOfficialBrisvaneImage = QStringLiteral("icon_sign_official_brisvane");
// The spelling is part of the image's name; correcting it here alone would break the lookup.
[[gnu::init_priority(101)]] const QString kOfficialAvatarImage = QStringLiteral("offcial_img");
// Drawn through a tint, so the colour on screen comes from the code and not from the image.
[[gnu::init_priority(101)]] const QString kNoteImage = QStringLiteral("icon_sign_note");
[[gnu::init_priority(101)]] const QString kPenImage = QStringLiteral("pen");
[[gnu::init_priority(101)]] const QString kFavoriteOffImage = QStringLiteral("icon_profile_favorite_off");
[[gnu::init_priority(101)]] const QString kFavoriteOnImage = QStringLiteral("icon_profile_favorite_on");
[[gnu::init_priority(101)]] const QString kSettingImage = QStringLiteral("icon_profile_setting");
[[gnu::init_priority(101)]] const QString kBannedMarkImage = QStringLiteral("icon_mark_banned_mark_28");
[[gnu::init_priority(101)]] const QString kRadioOffImage = QStringLiteral("icon_sign_radiobutton_off");
[[gnu::init_priority(101)]] const QString kUnmuteImage = QStringLiteral("icon_sign_unmute_20");
[[gnu::init_priority(101)]] const QString kMuteImage = QStringLiteral("icon_sign_mute_20");
[[gnu::init_priority(101)]] const QString kResetManagerImage = QStringLiteral("icon_basis_resetting_manager_20");
[[gnu::init_priority(101)]] const QString kSetManagerImage = QStringLiteral("icon_basis_setting_manager_20");
[[gnu::init_priority(101)]] const QString kGroupImage = QStringLiteral("icon_basis_group");
[[gnu::init_priority(101)]] const QString kMemberRemoveImage = QStringLiteral("icon_basis_member_remove");
// From here to kUpdateIDKey the strings are keys and not interface text: sender and receiver must
// use the same spelling, and they are not translated.
[[gnu::init_priority(101)]] const QString kMomentTargetIDKey = QStringLiteral("momentTargetID");
[[gnu::init_priority(101)]] const QString kChatKeyName = QStringLiteral("chat");
[[gnu::init_priority(101)]] const QString kRoomInfoKey = QStringLiteral("roomInfo");
[[gnu::init_priority(101)]] const QString kPreIndexKey = QStringLiteral("preIndex");
[[gnu::init_priority(101)]] const QString kMsgKey = QStringLiteral("msg");
[[gnu::init_priority(101)]] const QString kUpdateIDKey = QStringLiteral("updateID");
[[gnu::init_priority(101)]] const QString kMomentCountryBlocklistKey =
    QStringLiteral("feature_moment_country_blocklist");

}  // namespace editcontact
