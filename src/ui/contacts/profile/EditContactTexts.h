#pragma once
// Interface-text keys, image names and notification names of the contact profile.
#include <QString>

#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"

namespace editcontact {

// Window titles.
extern const QString kContactEditTitleKey;
extern const QString kRemarkTitleKey;
extern const QString kTagsTitleKey;
extern const QString kChooseContactsTitleKey;
// Controls.
inline const QString& kSaveKey = foundation::textkey::kSave;
inline const QString& kCancelKey = foundation::textkey::kCancel;
extern const QString kChatKey;
extern const QString kVoiceCallsKey;
extern const QString kVideoCallsKey;
extern const QString kMomentKey;
inline const QString& kAddKey = foundation::textkey::kAdd;
extern const QString kAddNoteKey;
extern const QString kMoreKey;
inline const QString& kCopyKey = foundation::textkey::kCopy;
extern const QString kWordLimitKey;
// Member pills.
extern const QString kJointGroupKey;
extern const QString kRemoveMembersKey;
extern const QString kUnblockedMessagesKey;
extern const QString kBlockMessageKey;
extern const QString kRemoveAdminKey;
extern const QString kSetupAdminKey;
extern const QString kConfirmKickKey;
// Errors.
inline const QString& kNoNetworkKey = foundation::textkey::kNoNetwork;
inline const QString& kTimeoutKey = foundation::textkey::kTimeout;
inline const QString& kUnknownErrorKey = foundation::textkey::kUnknownError;

// Images.
extern const QString kOfficialActiveImage;
extern const QString kOfficialBrisvaneImage;
extern const QString kOfficialAvatarImage;
extern const QString kNoteImage;
extern const QString kPenImage;
extern const QString kFavoriteOffImage;
extern const QString kFavoriteOnImage;
extern const QString kSettingImage;
extern const QString kBannedMarkImage;
extern const QString kRadioOffImage;
extern const QString kUnmuteImage;
extern const QString kMuteImage;
extern const QString kResetManagerImage;
extern const QString kSetManagerImage;
extern const QString kGroupImage;
extern const QString kMemberRemoveImage;

// Notifications and their keys.
using foundation::kShowPersonalMomentNotification;
extern const QString kMomentTargetIDKey;
extern const QString kChatKeyName;
extern const QString kRoomInfoKey;
extern const QString kPreIndexKey;
extern const QString kMsgKey;
extern const QString kUpdateIDKey;
// The remote setting naming the countries without posts.
extern const QString kMomentCountryBlocklistKey;

// The tag chip's width for a name: the text's width in the 13 pt system font, kept within 32 to
// 120, plus 36; 0 for an empty name.
int tagChipWidth(const QString& name);

}  // namespace editcontact
