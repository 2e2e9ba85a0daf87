#pragma once
// Interface-text keys of the system notice texts, looked up with foundation::localized(). Some
// keys are the English texts themselves, as the other clients use them.
#include <QString>

namespace announce::textkey {

extern const QString kGroupAnnounce11;
extern const QString kGroupAnnounce12_1;
extern const QString kGroupAnnounce12_2;
extern const QString kGroupAnnounce12_3;
extern const QString kGroupAnnounce13;
extern const QString kGroupAnnounce14;
extern const QString kGroupAnnounce18;
extern const QString kMakeGroupAdmin;
extern const QString kDismissAdmin;
extern const QString kLinkJoinDisabled;
extern const QString kLinkJoinEnabled;
extern const QString kChatHistoryKeepFor;
extern const QString kChatHistoryKeepForYou;
extern const QString kDisbandAt;
extern const QString kDisbandInOneHour;
extern const QString kJoinByQRCode;
extern const QString kDisappearingDisabled;
extern const QString kDisappearingChangedTo;
extern const QString kSubgroupDeletion;
// Duration text of zero seconds or less.
extern const QString kDefault;

}  // namespace announce::textkey
