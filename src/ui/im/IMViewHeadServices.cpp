// The texts of IMViewHeadServices.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/im/IMViewHeadServices.h"

namespace imhead {

// Priority 101 has these strings constructed before globals that carry no priority, so another
// file's initialiser can already read them. The include above matters as well: a namespace-scope
// const is local to its file unless an extern declaration, here the header's, comes first.
[[gnu::init_priority(101)]] const QString kRoomInfoKey = QStringLiteral("roomInfo");
[[gnu::init_priority(101)]] const QString kPreIndexKey = QStringLiteral("preIndex");
[[gnu::init_priority(101)]] const QString kTypeKey = QStringLiteral("type");
[[gnu::init_priority(101)]] const QString kContactKey = QStringLiteral("contact");
[[gnu::init_priority(101)]] const QString kNormalGroupType = QStringLiteral("normal");
// From here on the strings are lookup keys for interface text. Some read like English and others
// like identifiers, but each has to match its key exactly.
[[gnu::init_priority(101)]] const QString kOpenInWindowKey = QStringLiteral("Open in seperate window");
[[gnu::init_priority(101)]] const QString kChatroomSettingsKey = QStringLiteral("Chatroom Settings");
[[gnu::init_priority(101)]] const QString kCreateGroupKey = QStringLiteral("item_create_a_group");
[[gnu::init_priority(101)]] const QString kMuteOnKey = QStringLiteral("item_mute_turn_on");
[[gnu::init_priority(101)]] const QString kMuteOffKey = QStringLiteral("item_mute_turn_off");
[[gnu::init_priority(101)]] const QString kPhotosKey = QStringLiteral("Photos");
[[gnu::init_priority(101)]] const QString kDeleteAllChatsKey = QStringLiteral("Delete all chats");
[[gnu::init_priority(101)]] const QString kUnfriendKey = QStringLiteral("Unfriend");
[[gnu::init_priority(101)]] const QString kBlockKey = QStringLiteral("block");
[[gnu::init_priority(101)]] const QString kReportKey = QStringLiteral("Report");
// QString::arg() fills only numbered places such as %1, so whoever uses this text has to replace
// %@ itself.
[[gnu::init_priority(101)]] const QString kCallConfirmKey = QStringLiteral("You want to call %@");
[[gnu::init_priority(101)]] const QString kSuspiciousUserKey = QStringLiteral("Suspicious User");
[[gnu::init_priority(101)]] const QString kPhishingWarningKey =
    QStringLiteral("Phishing Warning: Be careful with money transactions online. Protect yourself from scams");
[[gnu::init_priority(101)]] const QString kUnfriendInfoKey =
    QStringLiteral("After unfriending, you can still send messages and invite the other party to be friends again");
// The header's favorite and unknown-error keys have no definition here because they are references
// to foundation::textkey constants.
[[gnu::init_priority(101)]] const QString kDeleteAllInfoKey =
    QStringLiteral("Are you sure you want to delete this chat? This action cannot be restored.");

}  // namespace imhead
