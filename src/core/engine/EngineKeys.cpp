// The texts of EngineKeys.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "core/engine/EngineKeys.h"

namespace engine::key {

// The priority orders construction across source files: 101 is the lowest number open to programs,
// so these strings exist before namespace-scope objects without a priority run their initialisers.
// Without it, such an object in another file could read a key that is not yet constructed. The
// header's extern declarations give these constants external linkage, which const alone would not.
[[gnu::init_priority(101)]] const QString kId = QStringLiteral("id");
[[gnu::init_priority(101)]] const QString kType = QStringLiteral("type");
[[gnu::init_priority(101)]] const QString kTime = QStringLiteral("time");
[[gnu::init_priority(101)]] const QString kEcho = QStringLiteral("echo");
[[gnu::init_priority(101)]] const QString kMention = QStringLiteral("mention");
[[gnu::init_priority(101)]] const QString kDuedate = QStringLiteral("duedate");
[[gnu::init_priority(101)]] const QString kTopic = QStringLiteral("topic");
[[gnu::init_priority(101)]] const QString kPayload = QStringLiteral("payload");
// Key lookup is case-sensitive, so the snake-case keys here and the camel-case ones further down
// are not interchangeable: global_id does not find globalId.
[[gnu::init_priority(101)]] const QString kGlobalId = QStringLiteral("global_id");
[[gnu::init_priority(101)]] const QString kServerTime = QStringLiteral("server_time");
[[gnu::init_priority(101)]] const QString kResult = QStringLiteral("result");
[[gnu::init_priority(101)]] const QString kSequenceId = QStringLiteral("sequence_id");
[[gnu::init_priority(101)]] const QString kFinishedSequenceId = QStringLiteral("finished_sequence_id");
[[gnu::init_priority(101)]] const QString kTotalFailCount = QStringLiteral("totalFailCount");
[[gnu::init_priority(101)]] const QString kGlobalIdCamel = QStringLiteral("globalId");
[[gnu::init_priority(101)]] const QString kServerTimeCamel = QStringLiteral("serverTime");
[[gnu::init_priority(101)]] const QString kTopicSequenceId = QStringLiteral("topicSequenceId");
[[gnu::init_priority(101)]] const QString kSender = QStringLiteral("sender");
// Prefixes end in the slash and suffixes start with it, so text joined between them needs none:
// user/ with 42 and /MessageBox gives user/42/MessageBox.
[[gnu::init_priority(101)]] const QString kTopicUserPrefix = QStringLiteral("user/");
[[gnu::init_priority(101)]] const QString kTopicBotPrefix = QStringLiteral("bot/");
[[gnu::init_priority(101)]] const QString kTopicChatroomPrefix = QStringLiteral("chatroom/");
[[gnu::init_priority(101)]] const QString kTopicAnonymousPrefix = QStringLiteral("anonymous/");
[[gnu::init_priority(101)]] const QString kTopicMessageBoxSuffix = QStringLiteral("/MessageBox");
[[gnu::init_priority(101)]] const QString kTopicSecretBaseSuffix = QStringLiteral("/SecretBase");
// Row id 42 gives p#42. QString::arg fills only numbered markers such as %1 and would leave %@ in
// place.
[[gnu::init_priority(101)]] const QString kEchoChatFormat = QStringLiteral("p#%@");
[[gnu::init_priority(101)]] const QString kEchoGroupChatFormat = QStringLiteral("g#%@");
[[gnu::init_priority(101)]] const QString kEchoAlbumFormat = QStringLiteral("album#%@");
[[gnu::init_priority(101)]] const QString kEchoUniqueFormat = QStringLiteral("k#%lu");
[[gnu::init_priority(101)]] const QString kEchoAlbumUniqueFormat = QStringLiteral("album#%lu");

}  // namespace engine::key
