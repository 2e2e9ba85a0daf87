// The texts of GroupMemberTexts.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/groupmanage/members/GroupMemberTexts.h"

namespace groupmembertexts {

// Priority 101 is the earliest open to programs, so these strings are built before static objects
// of ordinary priority, which may then read them while being built themselves. This holds because
// each value comes from a literal; one made from an ordinary static object would read it before it
// exists. A namespace-scope const is also local to its file unless declared extern first, so a new
// constant needs such a declaration in the header.
[[gnu::init_priority(101)]] const QString kAdminKey = QStringLiteral("Admin");
[[gnu::init_priority(101)]] const QString kOwnerKey = QStringLiteral("Owner");
[[gnu::init_priority(101)]] const QString kCreatorKey = QStringLiteral("Creator");
[[gnu::init_priority(101)]] const QString kBannedBadgeKey = QStringLiteral("member_banned_badge");
[[gnu::init_priority(101)]] const QString kMembersTipKey = QStringLiteral("msg_members_tip");
[[gnu::init_priority(101)]] const QString kSearchHolderKey = QStringLiteral("search_holder");
[[gnu::init_priority(101)]] const QString kDismissAdminKey = QStringLiteral("Dismiss As Admin");
[[gnu::init_priority(101)]] const QString kMakeAdminKey = QStringLiteral("Make Group Admin");
// This value, the next one and kBannedMemberTitleKey all begin with "Banned", so they are told
// apart only by comparing the whole string, case included.
[[gnu::init_priority(101)]] const QString kBannedReleaseKey = QStringLiteral("Banned release");
[[gnu::init_priority(101)]] const QString kBannedKey = QStringLiteral("Banned");
[[gnu::init_priority(101)]] const QString kLeaveKey = QStringLiteral("Leave");
[[gnu::init_priority(101)]] const QString kRemoveFromGroupKey = QStringLiteral("Remove From Group");
[[gnu::init_priority(101)]] const QString kTransferOwnerKey = QStringLiteral("Transfer owner permissions");
[[gnu::init_priority(101)]] const QString kPrivateChatDisabledKey =
    QStringLiteral("Admin has disabled private chat in this group");
[[gnu::init_priority(101)]] const QString kConfirmKickKey = QStringLiteral("confirm_kick_group_member");
[[gnu::init_priority(101)]] const QString kConfirmLeaveKey = QStringLiteral("confirm_leave_group");
[[gnu::init_priority(101)]] const QString kAppointOwnerKey =
    QStringLiteral("You must appoint a new owner before you can leave");
[[gnu::init_priority(101)]] const QString kDesignateOwnerKey = QStringLiteral("Designate a owner");
[[gnu::init_priority(101)]] const QString kAdminOnlyKey =
    QStringLiteral("Only group admin and creator have permissions");
[[gnu::init_priority(101)]] const QString kTooManyAdminsKey =
    QStringLiteral("The number of admins in this group has exceeded the limit.");
[[gnu::init_priority(101)]] const QString kEditGroupTitleKey = QStringLiteral("title_edit_group");
[[gnu::init_priority(101)]] const QString kInviteTitleKey = QStringLiteral("title_group_add_contact");
[[gnu::init_priority(101)]] const QString kBannedMemberTitleKey = QStringLiteral("Banned Member");

}  // namespace groupmembertexts

namespace groupmembertexts {

// The compiler joins the pieces into one string, so the space that ends a piece matters: without
// the last one the text would read "therights?".
[[gnu::init_priority(101)]] const QString kTransferConfirmKey = QStringLiteral(
    "After transferring the rights of the owner, you will become a general member. Do you want to transfer the "
    "rights?");
// The palette macros must expand to string literals, since QStringLiteral takes nothing else. The
// values are strings, not QColor objects, and need converting before painting, as the member row
// does with StyleUtil::colorWithHex.
[[gnu::init_priority(101)]] const QString kBackgroundColor = QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND);
// Uses the same palette entry as the divider of GroupMemberCellView, so a change there moves both;
// kSearchTextColor is tied to the row's name colour in the same way.
[[gnu::init_priority(101)]] const QString kLineColor = QStringLiteral(DNMR_HEX_SEPARATOR);
[[gnu::init_priority(101)]] const QString kSearchTextColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
[[gnu::init_priority(101)]] const QString kMemberTipColor = QStringLiteral(DNMR_HEX_INK_FAINT);
[[gnu::init_priority(101)]] const QString kGroupNameColor = QStringLiteral(DNMR_HEX_INK_STRONG);

}  // namespace groupmembertexts
