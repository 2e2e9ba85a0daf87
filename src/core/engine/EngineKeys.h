#pragma once
// Wire keys, topic forms and echo forms of the message engine, exactly as the service and the
// other clients write them.
#include <QString>

namespace engine::key {

// Keys of the outgoing envelope and of a send request's items.
inline const QString kId = QStringLiteral("id");
inline const QString kType = QStringLiteral("type");
inline const QString kTime = QStringLiteral("time");
inline const QString kEcho = QStringLiteral("echo");
inline const QString kMention = QStringLiteral("mention");
inline const QString kDuedate = QStringLiteral("duedate");
inline const QString kTopic = QStringLiteral("topic");
inline const QString kPayload = QStringLiteral("payload");

// Keys of a send result.
inline const QString kGlobalId = QStringLiteral("global_id");
inline const QString kServerTime = QStringLiteral("server_time");
inline const QString kResult = QStringLiteral("result");

// Keys of the fetch work of one topic.
inline const QString kSequenceId = QStringLiteral("sequence_id");
inline const QString kFinishedSequenceId = QStringLiteral("finished_sequence_id");
inline const QString kTotalFailCount = QStringLiteral("totalFailCount");

// Keys of a fetched message the server writes in camel case.
inline const QString kGlobalIdCamel = QStringLiteral("globalId");
inline const QString kServerTimeCamel = QStringLiteral("serverTime");
inline const QString kTopicSequenceId = QStringLiteral("topicSequenceId");
inline const QString kSender = QStringLiteral("sender");

// Topic prefixes and suffixes.
inline const QString kTopicUserPrefix = QStringLiteral("user/");
inline const QString kTopicBotPrefix = QStringLiteral("bot/");
inline const QString kTopicChatroomPrefix = QStringLiteral("chatroom/");
inline const QString kTopicAnonymousPrefix = QStringLiteral("anonymous/");
inline const QString kTopicMessageBoxSuffix = QStringLiteral("/MessageBox");
inline const QString kTopicSecretBaseSuffix = QStringLiteral("/SecretBase");

// Echo forms: with the row id, and with a process-wide unique number when there is none.
inline const QString kEchoChatFormat = QStringLiteral("p#%@");
inline const QString kEchoGroupChatFormat = QStringLiteral("g#%@");
inline const QString kEchoAlbumFormat = QStringLiteral("album#%@");
inline const QString kEchoUniqueFormat = QStringLiteral("k#%lu");
inline const QString kEchoAlbumUniqueFormat = QStringLiteral("album#%lu");

}  // namespace engine::key
