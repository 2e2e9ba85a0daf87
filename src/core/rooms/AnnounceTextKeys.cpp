// The texts of AnnounceTextKeys.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "core/rooms/AnnounceTextKeys.h"

namespace announce::textkey {

[[gnu::init_priority(101)]] const QString kGroupAnnounce11 = QStringLiteral("group_announce_11");
[[gnu::init_priority(101)]] const QString kGroupAnnounce12_1 = QStringLiteral("group_announce_12_1");
[[gnu::init_priority(101)]] const QString kGroupAnnounce12_2 = QStringLiteral("group_announce_12_2");
[[gnu::init_priority(101)]] const QString kGroupAnnounce12_3 = QStringLiteral("group_announce_12_3");
[[gnu::init_priority(101)]] const QString kGroupAnnounce13 = QStringLiteral("group_announce_13");
[[gnu::init_priority(101)]] const QString kGroupAnnounce14 = QStringLiteral("group_announce_14");
[[gnu::init_priority(101)]] const QString kGroupAnnounce18 = QStringLiteral("group_announce_18");
[[gnu::init_priority(101)]] const QString kMakeGroupAdmin = QStringLiteral("%@ make %@ group admin");
[[gnu::init_priority(101)]] const QString kDismissAdmin = QStringLiteral("%@ dissmiss %@ as admin");
[[gnu::init_priority(101)]] const QString kLinkJoinDisabled =
    QStringLiteral("%@ disabled joining this conversation by link");
[[gnu::init_priority(101)]] const QString kLinkJoinEnabled =
    QStringLiteral("%@ enabled joining this conversation by link");
[[gnu::init_priority(101)]] const QString kChatHistoryKeepFor = QStringLiteral("chat_history_keep_for");
[[gnu::init_priority(101)]] const QString kChatHistoryKeepForYou = QStringLiteral("chat_history_keep_for_you");
[[gnu::init_priority(101)]] const QString kDisbandAt = QStringLiteral("The group will automatically disband at %@");
[[gnu::init_priority(101)]] const QString kDisbandInOneHour =
    QStringLiteral("The group will automatically disband in 1 hour");
[[gnu::init_priority(101)]] const QString kJoinByQRCode = QStringLiteral("%@ join the group by QR code");
[[gnu::init_priority(101)]] const QString kDisappearingDisabled =
    QStringLiteral("msg_you_disabled_disappearing_messages");
[[gnu::init_priority(101)]] const QString kDisappearingChangedTo =
    QStringLiteral("msg_you_changed_your_disappearing_messages_to");
[[gnu::init_priority(101)]] const QString kSubgroupDeletion =
    QStringLiteral("subgroup_system_message_deletion_notification");
[[gnu::init_priority(101)]] const QString kDefault = QStringLiteral("msg_default");

}  // namespace announce::textkey
