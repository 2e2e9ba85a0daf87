#pragma once
// Wire keys, topic forms and echo forms of the message engine, exactly as the service and the
// other clients write them.
#include <QString>

namespace engine::key {

// Keys of the outgoing envelope and of a send request's items.
extern const QString kId;
extern const QString kType;
extern const QString kTime;
extern const QString kEcho;
extern const QString kMention;
extern const QString kDuedate;
extern const QString kTopic;
extern const QString kPayload;

// Keys of a send result.
extern const QString kGlobalId;
extern const QString kServerTime;
extern const QString kResult;

// Keys of the fetch work of one topic.
extern const QString kSequenceId;
extern const QString kFinishedSequenceId;
extern const QString kTotalFailCount;

// Keys of a fetched message the server writes in camel case.
extern const QString kGlobalIdCamel;
extern const QString kServerTimeCamel;
extern const QString kTopicSequenceId;
extern const QString kSender;

// Topic prefixes and suffixes.
extern const QString kTopicUserPrefix;
extern const QString kTopicBotPrefix;
extern const QString kTopicChatroomPrefix;
extern const QString kTopicAnonymousPrefix;
extern const QString kTopicMessageBoxSuffix;
extern const QString kTopicSecretBaseSuffix;

// Echo forms: with the row id, and with a process-wide unique number when there is none.
extern const QString kEchoChatFormat;
extern const QString kEchoGroupChatFormat;
extern const QString kEchoAlbumFormat;
extern const QString kEchoUniqueFormat;
extern const QString kEchoAlbumUniqueFormat;

}  // namespace engine::key
