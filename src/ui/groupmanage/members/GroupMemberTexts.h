#pragma once
// Interface-text keys and colours of the group member windows.
#include <QString>

#include "core/foundation/TextKeys.h"
#include "ui/foundation/Palette.h"

namespace groupmembertexts {

extern const QString kAdminKey;
extern const QString kOwnerKey;
extern const QString kCreatorKey;
// The mark beside a member banned from speaking (the menu item "Banned" is the act).
extern const QString kBannedBadgeKey;
extern const QString kMembersTipKey;
extern const QString kSearchHolderKey;
inline const QString& kAddKey = foundation::textkey::kAdd;
inline const QString& kCancelKey = foundation::textkey::kCancel;
inline const QString& kOkKey = foundation::textkey::kOk;
inline const QString& kSelectKey = foundation::textkey::kSelect;
extern const QString kDismissAdminKey;
extern const QString kMakeAdminKey;
extern const QString kBannedReleaseKey;
extern const QString kBannedKey;
extern const QString kLeaveKey;
extern const QString kRemoveFromGroupKey;
extern const QString kTransferOwnerKey;
extern const QString kTransferConfirmKey;
extern const QString kPrivateChatDisabledKey;
extern const QString kConfirmKickKey;
extern const QString kConfirmLeaveKey;
extern const QString kAppointOwnerKey;
extern const QString kDesignateOwnerKey;
inline const QString& kNoPermissionKey = foundation::textkey::kNoPermission;
extern const QString kAdminOnlyKey;
extern const QString kTooManyAdminsKey;
inline const QString& kTimeoutKey = foundation::textkey::kTimeout;
inline const QString& kNoNetworkKey = foundation::textkey::kNoNetwork;
inline const QString& kUnknownErrorKey = foundation::textkey::kUnknownError;
extern const QString kEditGroupTitleKey;
extern const QString kInviteTitleKey;
extern const QString kBannedMemberTitleKey;

extern const QString kBackgroundColor;
extern const QString kLineColor;
extern const QString kSearchTextColor;
extern const QString kMemberTipColor;
extern const QString kGroupNameColor;

// The private-chat permission bit of the member permission bits.
constexpr qint64 kPrivateChatBit = 32;
// Contact card reason: met in a group.
constexpr qint64 kReasonMetInGroup = 5;

}  // namespace groupmembertexts
