#pragma once
// Interface-text keys and colours of the group member windows.
#include <QString>

#include "core/foundation/TextKeys.h"
#include "ui/foundation/Palette.h"

namespace groupmembertexts {

inline const QString kAdminKey = QStringLiteral("Admin");
inline const QString kOwnerKey = QStringLiteral("Owner");
inline const QString kCreatorKey = QStringLiteral("Creator");
// The mark beside a member banned from speaking (the menu item "Banned" is the act).
inline const QString kBannedBadgeKey = QStringLiteral("member_banned_badge");
inline const QString kMembersTipKey = QStringLiteral("msg_members_tip");
inline const QString kSearchHolderKey = QStringLiteral("search_holder");
inline const QString& kAddKey = foundation::textkey::kAdd;
inline const QString& kCancelKey = foundation::textkey::kCancel;
inline const QString& kOkKey = foundation::textkey::kOk;
inline const QString& kSelectKey = foundation::textkey::kSelect;
inline const QString kDismissAdminKey = QStringLiteral("Dismiss As Admin");
inline const QString kMakeAdminKey = QStringLiteral("Make Group Admin");
inline const QString kBannedReleaseKey = QStringLiteral("Banned release");
inline const QString kBannedKey = QStringLiteral("Banned");
inline const QString kLeaveKey = QStringLiteral("Leave");
inline const QString kRemoveFromGroupKey = QStringLiteral("Remove From Group");
inline const QString kTransferOwnerKey = QStringLiteral("Transfer owner permissions");
inline const QString kTransferConfirmKey = QStringLiteral(
    "After transferring the rights of the owner, you will become a general member. Do you want to transfer the "
    "rights?");
inline const QString kPrivateChatDisabledKey = QStringLiteral("Admin has disabled private chat in this group");
inline const QString kConfirmKickKey = QStringLiteral("confirm_kick_group_member");
inline const QString kConfirmLeaveKey = QStringLiteral("confirm_leave_group");
inline const QString kAppointOwnerKey = QStringLiteral("You must appoint a new owner before you can leave");
inline const QString kDesignateOwnerKey = QStringLiteral("Designate a owner");
inline const QString& kNoPermissionKey = foundation::textkey::kNoPermission;
inline const QString kAdminOnlyKey = QStringLiteral("Only group admin and creator have permissions");
inline const QString kTooManyAdminsKey = QStringLiteral("The number of admins in this group has exceeded the limit.");
inline const QString& kTimeoutKey = foundation::textkey::kTimeout;
inline const QString& kNoNetworkKey = foundation::textkey::kNoNetwork;
inline const QString& kUnknownErrorKey = foundation::textkey::kUnknownError;
inline const QString kEditGroupTitleKey = QStringLiteral("title_edit_group");
inline const QString kInviteTitleKey = QStringLiteral("title_group_add_contact");
inline const QString kBannedMemberTitleKey = QStringLiteral("Banned Member");

inline const QString kBackgroundColor = QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND);
inline const QString kLineColor = QStringLiteral(DNMR_HEX_SEPARATOR);
inline const QString kSearchTextColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
inline const QString kMemberTipColor = QStringLiteral(DNMR_HEX_INK_FAINT);
inline const QString kGroupNameColor = QStringLiteral(DNMR_HEX_INK_STRONG);

// The private-chat permission bit of the member permission bits.
constexpr qint64 kPrivateChatBit = 32;
// Contact card reason: met in a group.
constexpr qint64 kReasonMetInGroup = 5;

}  // namespace groupmembertexts
