#pragma once
// Interface-text keys of the system notice texts, looked up with foundation::localized(). Some
// keys are the English texts themselves, as the other clients use them.
#include <QString>

namespace announce::textkey {

inline const QString kGroupAnnounce11 = QStringLiteral("group_announce_11");
inline const QString kGroupAnnounce12_1 = QStringLiteral("group_announce_12_1");
inline const QString kGroupAnnounce12_2 = QStringLiteral("group_announce_12_2");
inline const QString kGroupAnnounce12_3 = QStringLiteral("group_announce_12_3");
inline const QString kGroupAnnounce13 = QStringLiteral("group_announce_13");
inline const QString kGroupAnnounce14 = QStringLiteral("group_announce_14");
inline const QString kGroupAnnounce18 = QStringLiteral("group_announce_18");
inline const QString kMakeGroupAdmin = QStringLiteral("%@ make %@ group admin");
inline const QString kDismissAdmin = QStringLiteral("%@ dissmiss %@ as admin");
inline const QString kLinkJoinDisabled = QStringLiteral("%@ disabled joining this conversation by link");
inline const QString kLinkJoinEnabled = QStringLiteral("%@ enabled joining this conversation by link");
inline const QString kChatHistoryKeepFor = QStringLiteral("chat_history_keep_for");
inline const QString kChatHistoryKeepForYou = QStringLiteral("chat_history_keep_for_you");
inline const QString kDisbandAt = QStringLiteral("The group will automatically disband at %@");
inline const QString kDisbandInOneHour = QStringLiteral("The group will automatically disband in 1 hour");
inline const QString kJoinByQRCode = QStringLiteral("%@ join the group by QR code");
inline const QString kDisappearingDisabled = QStringLiteral("msg_you_disabled_disappearing_messages");
inline const QString kDisappearingChangedTo = QStringLiteral("msg_you_changed_your_disappearing_messages_to");
inline const QString kSubgroupDeletion = QStringLiteral("subgroup_system_message_deletion_notification");
// Duration text of zero seconds or less.
inline const QString kDefault = QStringLiteral("msg_default");

}  // namespace announce::textkey
