#pragma once
// Interface-text keys, image names and notification names of the contact profile.
#include <QString>

#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"

namespace editcontact {

// Window titles.
inline const QString kContactEditTitleKey = QStringLiteral("item_contact_edit");
inline const QString kRemarkTitleKey = QStringLiteral("Remark");
inline const QString kTagsTitleKey = QStringLiteral("Tags");
inline const QString kChooseContactsTitleKey = QStringLiteral("choose_contacts");
// Controls.
inline const QString& kSaveKey = foundation::textkey::kSave;
inline const QString& kCancelKey = foundation::textkey::kCancel;
inline const QString kChatKey = QStringLiteral("btn_chat");
inline const QString kVoiceCallsKey = QStringLiteral("Voice Calls");
inline const QString kVideoCallsKey = QStringLiteral("msg_status_video_calling");
inline const QString kMomentKey = QStringLiteral("Moment");
inline const QString& kAddKey = foundation::textkey::kAdd;
inline const QString kAddNoteKey = QStringLiteral("Add note");
inline const QString kMoreKey = QStringLiteral("More");
inline const QString& kCopyKey = foundation::textkey::kCopy;
inline const QString kWordLimitKey = QStringLiteral("The word limit has been reached");
// Member pills.
inline const QString kJointGroupKey = QStringLiteral("Joint group");
inline const QString kRemoveMembersKey = QStringLiteral("Remove Members");
inline const QString kUnblockedMessagesKey = QStringLiteral("Unblocked messages");
inline const QString kBlockMessageKey = QStringLiteral("Block message");
inline const QString kRemoveAdminKey = QStringLiteral("Remove Admin");
inline const QString kSetupAdminKey = QStringLiteral("Setup Admin");
inline const QString kConfirmKickKey = QStringLiteral("confirm_kick_group_member");
// Errors.
inline const QString& kNoNetworkKey = foundation::textkey::kNoNetwork;
inline const QString& kTimeoutKey = foundation::textkey::kTimeout;
inline const QString& kUnknownErrorKey = foundation::textkey::kUnknownError;

// Images.
inline const QString kOfficialActiveImage = QStringLiteral("icon_addcontacts_official_active");
inline const QString kOfficialBrisvaneImage = QStringLiteral("icon_sign_official_brisvane");
inline const QString kOfficialAvatarImage = QStringLiteral("offcial_img");
inline const QString kNoteImage = QStringLiteral("icon_sign_note");
inline const QString kPenImage = QStringLiteral("pen");
inline const QString kFavoriteOffImage = QStringLiteral("icon_profile_favorite_off");
inline const QString kFavoriteOnImage = QStringLiteral("icon_profile_favorite_on");
inline const QString kSettingImage = QStringLiteral("icon_profile_setting");
inline const QString kBannedMarkImage = QStringLiteral("icon_mark_banned_mark_28");
inline const QString kRadioOffImage = QStringLiteral("icon_sign_radiobutton_off");
inline const QString kUnmuteImage = QStringLiteral("icon_sign_unmute_20");
inline const QString kMuteImage = QStringLiteral("icon_sign_mute_20");
inline const QString kResetManagerImage = QStringLiteral("icon_basis_resetting_manager_20");
inline const QString kSetManagerImage = QStringLiteral("icon_basis_setting_manager_20");
inline const QString kGroupImage = QStringLiteral("icon_basis_group");
inline const QString kMemberRemoveImage = QStringLiteral("icon_basis_member_remove");

// Notifications and their keys.
using foundation::kShowPersonalMomentNotification;
inline const QString kMomentTargetIDKey = QStringLiteral("momentTargetID");
inline const QString kChatKeyName = QStringLiteral("chat");
inline const QString kRoomInfoKey = QStringLiteral("roomInfo");
inline const QString kPreIndexKey = QStringLiteral("preIndex");
inline const QString kMsgKey = QStringLiteral("msg");
inline const QString kUpdateIDKey = QStringLiteral("updateID");
// The remote setting naming the countries without posts.
inline const QString kMomentCountryBlocklistKey = QStringLiteral("feature_moment_country_blocklist");

// The tag chip's width for a name: the text's width in the 13 pt system font, kept within 32 to
// 120, plus 36; 0 for an empty name.
int tagChipWidth(const QString& name);

}  // namespace editcontact
