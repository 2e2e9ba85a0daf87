// Broadcast to tag lists: one payload for every member of a tag, posted once; the media kinds
// first store their files (each in an archive of its own) and climb their status ladders, so that
// a resend continues where the last attempt stopped.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

#include "core/api/calls/SyncCalls.h"
#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/engine/BroadcastSupport.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Tag.h"
#include "core/rooms/TagContact.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

using namespace engine::broadcast;

namespace {

// A duration the payload stores in seconds: a number, or a text that is one.
std::optional<double> durationSeconds(const QJsonValue& value) {
  if (value.isDouble()) return value.toDouble();
  if (value.isString()) {
    bool ok = false;
    const double seconds = value.toString().trimmed().toDouble(&ok);
    if (ok) return seconds;
  }
  return std::nullopt;
}

std::mutex& transferMutex() {
  static std::mutex mutex;
  return mutex;
}
DNMRIMWebServicer::BroadcastTransfer& transferSeam() {
  static DNMRIMWebServicer::BroadcastTransfer transfer;
  return transfer;
}

QString utcDateText() {
  return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

// The status a successful send request leaves, by kind; none when the kind keeps its status.
std::optional<int> finishedStatus(int kind, int status) {
  switch (kind) {
    case GroupChat::kTypeText:
    case GroupChat::kTypeVoice:
    case GroupChat::kTypeFile:
      return status < 2 ? std::optional<int>(2) : std::nullopt;
    case GroupChat::kTypeImage:
      return status < 3 ? std::optional<int>(3) : std::nullopt;
    case GroupChat::kTypeVideo:
      return status <= 3 ? std::optional<int>(4) : std::nullopt;
    case GroupChat::kTypeGif:
      return status < 0 ? std::optional<int>(0) : std::nullopt;
    case GroupChat::kTypeSticker:
    case GroupChat::kTypeContactCard:
      return status <= 0 ? std::optional<int>(1) : std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace

DNMRIMWebServicer::BroadcastTransfer engine::broadcast::transfer() {
  std::lock_guard lock(transferMutex());
  return transferSeam();
}

void DNMRIMWebServicer::setBroadcastTransfer(BroadcastTransfer transfer) {
  std::lock_guard lock(transferMutex());
  transferSeam() = std::move(transfer);
}

// ---------------------------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------------------------

BroadcastChatPtr DNMRIMWebServicer::createChatWithInfo(const QJsonObject& info, int sendStatus, int messageType,
                                                       const TagPtr& tag, const QString& accountName) {
  auto row = std::make_shared<BroadcastChat>();
  row->setText(MiscUtil::dictionaryToString(info));
  row->sender = accountName;
  row->time = platform::NetworkClock::sharedNetworkClock().networkDate();
  row->sendStatus = sendStatus;
  row->messageType = messageType;
  row->setGroupID(tag ? tag->tag_id : std::nullopt);
  row->readCount = 1;
  row->show = 1;
  row->fromDevice = 1;
  row->playStatus = 1;
  row->hash_type = messageEncodeType();
  row->hash_id = 0;
  row->readToDeleteTime = 0;
  row->hashContentKey = QStringLiteral("");
  row->fromUUID = QStringLiteral("");
  row->receivedMemeber = QStringLiteral("");
  row->receiver = QStringLiteral("");
  if (!row->create()) {
    DLogWarn("broadcast row of %@ not stored", accountName);
    return nullptr;
  }
  return row;
}

BroadcastChatPtr DNMRIMWebServicer::createChatByText(const QString& text,
                                                     const std::optional<QJsonObject>& customStyleInfo,
                                                     const TagPtr& tag, const QString& accountName) {
  if (text.trimmed().isEmpty() || !tag || tag->getMemberCount() < 1) return nullptr;
  QJsonObject info = customStyleInfo.value_or(QJsonObject());
  info.insert(QStringLiteral("msg"), text);
  return createChatWithInfo(info, 1, GroupChat::kTypeText, tag, accountName);
}

QJsonObject DNMRIMWebServicer::createMideaInfoWithImageFileName(
    const QString& imageFileName, const QString& thumbImageFileName, const QByteArray& /*imageData*/,
    const QByteArray& thumbImageData, const QString& zipPassword, const QString& text, const TagPtr& /*tag*/) {
  QJsonObject info{{QStringLiteral("thumb_path"), thumbImageFileName},
                   {QStringLiteral("image_path"), imageFileName},
                   {QStringLiteral("thumb_key"), QStringLiteral("")},
                   {QStringLiteral("image_key"), QStringLiteral("")}};
  const QImage thumb = QImage::fromData(thumbImageData);
  if (!thumb.isNull()) {
    info.insert(QStringLiteral("image_width"), static_cast<double>(thumb.width()));
    info.insert(QStringLiteral("image_height"), static_cast<double>(thumb.height()));
  }
  if (!text.isEmpty()) info.insert(QStringLiteral("msg"), text);
  if (!zipPassword.isNull()) info.insert(QStringLiteral("zip_password"), zipPassword);
  return info;
}

int DNMRIMWebServicer::controlTypeFormeMessageType(int messageType) {
  switch (messageType) {
    case GroupChat::kTypeImage:
      return foundation::kWireImage;
    case GroupChat::kTypeVoice:
      return foundation::kWireVoice;
    case GroupChat::kTypeVideo:
    case GroupChat::kTypeGif:
    case GroupChat::kTypeFile:
    case GroupChat::kTypeSticker:
    case GroupChat::kTypeContactCard:
      return messageType;
    default:
      return GroupChat::kTypeText;
  }
}

// ---------------------------------------------------------------------------------------------
// Broadcast cache
// ---------------------------------------------------------------------------------------------

void DNMRIMWebServicer::broadcastCacheAdd(const BroadcastChatPtr& row) {
  if (!row || row->upload_key().isEmpty()) return;
  DNMRIMSystem::defaultIMSystem().broadcastCacheAdd(row->upload_key(), row);
}

void DNMRIMWebServicer::broadcastCacheRemove(const BroadcastChatPtr& row) {
  if (!row || row->upload_key().isEmpty()) return;
  DNMRIMSystem::defaultIMSystem().broadcastCacheRemove(row->upload_key());
}

bool DNMRIMWebServicer::broadcastCacheCheck(const BroadcastChatPtr& row) {
  if (!row || row->upload_key().isEmpty()) return false;
  return DNMRIMSystem::defaultIMSystem().broadcastCacheContains(row->upload_key());
}

// ---------------------------------------------------------------------------------------------
// Payload
// ---------------------------------------------------------------------------------------------

QString DNMRIMWebServicer::createHashContentByChat(const BroadcastChatPtr& row, const QString& hashContentKey) {
  if (!row) return QString();
  QString plain;
  const int kind = kindOf(row);
  if (kind == GroupChat::kTypeText) {
    if (row->getActionSheetInfo() || !row->getPostbackInfo().isUndefined() || row->getPinInfo()) {
      plain = row->text();
    } else {
      QJsonObject content{{QStringLiteral("msg"), row->getMessageString()}};
      const QString quoteName = row->getQouteDisplayName();
      const QString quoteContent = row->getQuoteMessageString();
      if (!quoteName.isNull() && !quoteContent.isNull()) {
        QJsonObject quote{{QStringLiteral("content"), quoteContent}};
        const QString quoteAccount = row->getQouteAccountName();
        if (!quoteAccount.isEmpty()) quote.insert(QStringLiteral("account_name"), quoteAccount);
        quote.insert(QStringLiteral("display_name"), quoteAccount.isEmpty() ? quoteName : quoteAccount);
        const std::optional<qint64> globalId = row->getQuoteGlobalID();
        if (globalId && *globalId > 0) quote.insert(QStringLiteral("global_id"), *globalId);
        content.insert(QStringLiteral("quote"), quote);
      }
      if (row->getParseMode() == 2) {
        const QJsonObject style = row->getCustomStyleInfo().value_or(QJsonObject());
        for (auto it = style.begin(); it != style.end(); ++it) content.insert(it.key(), it.value());
      }
      const QString forwardFrom = row->getForwardFromAccountName();
      if (!forwardFrom.isEmpty()) content.insert(QStringLiteral("forward_from"), forwardFrom);
      plain = MiscUtil::dictionaryToString(content);
    }
  } else {
    const std::optional<QJsonObject> stored = row->txtDict();
    if (!stored) return QString();
    QJsonObject content = *stored;
    if (kind == GroupChat::kTypeVoice || kind == GroupChat::kTypeVideo) {
      for (const char* key : {"voice_duration", "video_duration"}) {
        const QString name = QString::fromLatin1(key);
        if (!content.contains(name)) continue;
        // Rounded after scaling: 2.5 s goes out as 2500 ms, not 2000.
        if (const std::optional<double> seconds = durationSeconds(content.value(name)))
          if (const std::optional<qint64> ms = platform::checkedInt64(std::round(*seconds * 1000.0)))
            content.insert(name, *ms);
      }
      content.remove(QStringLiteral("oriPath"));
      content.remove(QStringLiteral("video_path"));
      content.remove(QStringLiteral("thumb_path"));
    } else {
      content.remove(QStringLiteral("image_path"));
      content.remove(QStringLiteral("thumb_path"));
    }
    plain = MiscUtil::dictionaryToString(content);
  }

  switch (row->hash_type.value_or(0)) {
    case 7:
      return QString::fromLatin1(plain.toUtf8().toBase64());
    case 8: {
      const QString key = HashKey::getGroupAESByAccountName(LoginManager::instance().loginAccountName());
      if (key.isEmpty()) return QString();
      return HashKey::encodeStr(plain, key, hashContentKey, 8);
    }
    default:
      return plain;
  }
}

QString DNMRIMWebServicer::createPayloadByChat(const BroadcastChatPtr& row, const QString& accountName) {
  if (!row) {
    DLogInfo("send chat is nil");
    return QString();
  }
  const QString hashContentKey = crypto::sha1(
      platform::stringWithFormat("Broadcast+%@+%@", utcDateText(), LoginManager::instance().loginAccountName()));
  const QString hashContent = createHashContentByChat(row, hashContentKey);
  if (hashContent.isEmpty()) return QString();
  DLogDebug("send Group Chat %@ %@", row->receiver, row->receivedMemeber);
  const QJsonObject payload{{QStringLiteral("user_id"), accountName},
                            {QStringLiteral("type"), controlTypeFormeMessageType(kindOf(row))},
                            {QStringLiteral("id"), row->chatId().value_or(0)},
                            {QStringLiteral("time"), MiscUtil::msStringFromDate(row->time.value_or(0))},
                            {QStringLiteral("hash_content"), hashContent},
                            {QStringLiteral("receiver"), row->receiver},
                            {QStringLiteral("hash_type"), row->hash_type.value_or(messageEncodeType())},
                            {QStringLiteral("hash_id"), row->hash_id.value_or(0)},
                            {QStringLiteral("hash_content_key"), hashContentKey},
                            {QStringLiteral("send_time"),
                             MiscUtil::msStringFromDate(platform::NetworkClock::sharedNetworkClock().networkDate())},
                            {QStringLiteral("uuid"), row->fromUUID},
                            {QStringLiteral("read_to_delete_millisecond"), row->readToDeleteTime.value_or(0)},
                            {QStringLiteral("from"), 4},
                            {QStringLiteral("msg_from"), 0},
                            {QStringLiteral("duplicate_check_mode"), 1}};
  return MiscUtil::dictionaryToString(payload);
}

QJsonObject DNMRIMWebServicer::createMessageInfoByTagContact(const std::shared_ptr<TagContact>& member,
                                                             database::Connection& db) {
  QJsonObject entry;
  if (!member) return entry;
  if (member->contact_type == TagContact::kTypeGroup) {
    if (!member->user_id) return entry;
    const qint64 groupId = *member->user_id;
    entry.insert(QStringLiteral("topic"), platform::stringWithFormat("chatroom/%lu/MessageBox", groupId));
    // Every member of a group receives a group message; the group need not be stored here.
    GroupInfo::readByGroupID(groupId, db);
    entry.insert(QStringLiteral("receiver"), QStringLiteral("*"));
    entry.insert(QStringLiteral("receivedGroupId"), groupId);
    return entry;
  }
  if (!member->user_name.isNull()) {
    entry.insert(QStringLiteral("topic"), platform::stringWithFormat("user/%@/MessageBox", member->user_name));
    entry.insert(QStringLiteral("receiver"), member->user_name);
    entry.insert(QStringLiteral("receivedUserName"), member->user_name);
  }
  if (member->user_id) entry.insert(QStringLiteral("receivedUserId"), *member->user_id);
  return entry;
}

// ---------------------------------------------------------------------------------------------
// Publishing
// ---------------------------------------------------------------------------------------------

void DNMRIMWebServicer::sendMessageWithChat(const BroadcastChatPtr& row, const QString& payload, const TagPtr& tag,
                                            BroadcastReply completion) {
  if (!row || payload.isEmpty() || !tag || !tag->tag_id) {
    // Without a payload the service would deliver an empty message to every member.
    DLogInfo("fail: broadcast without payload or tag %@", row ? row->upload_key() : QString());
    broadcastCacheRemove(row);
    if (completion) {
      completion({}, {},
                 platform::Error(QStringLiteral("DNMRIMWebServicer"), kBroadcastNoPayload,
                                 QStringLiteral("no broadcast payload")));
    }
    return;
  }
  broadcastCacheAdd(row);

  QJsonArray messages;
  if (const auto pool = DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(userName())) {
    pool->inDatabase([&](database::Connection& db) {
      for (const auto& member : TagContact::loadContactsWithTagID(*tag->tag_id, db)) {
        messages.append(createMessageInfoByTagContact(member, db));
      }
    });
  }

  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  api::SyncCalls::instance().broadcastWithUserID(
      QString::number(user_id()), userName(), token(), payload, messages.toVariantList(),
      [weak, row, completion](const api::ReplyData& data, const api::HttpResponse& response,
                              const std::optional<platform::Error>& error) {
        broadcastCacheRemove(row);
        const QJsonObject reply = data.object();
        if (!runningServicer(weak)) {
          if (completion) {
            completion(reply, response,
                       platform::Error(QStringLiteral("DNMRIMWebServicer"), kBroadcastNoServicer,
                                       QStringLiteral("servicer ended")));
          }
          return;
        }
        if (!error && api::replyStatus(data.json) == kBroadcastStatusOk) {
          if (const auto next = finishedStatus(kindOf(row), statusOf(row))) {
            row->sendStatus = *next;
            row->updateSendStatus();
          }
          DataBaseManager::instance().setChatRoomDataUpdate(true);
        } else {
          DLogInfo("fail");
        }
        if (completion) completion(reply, response, error);
      });
}

// Publishes the row and ends its send: the row goes to the interface, a failure shows its notice,
// and the completion hears the outcome.
void engine::broadcast::publishRow(const std::shared_ptr<DNMRIMWebServicer>& servicer, const BroadcastChatPtr& row,
                                   const DNMRIMWebServicer::TagPtr& tag,
                                   DNMRIMWebServicer::BroadcastCompletion completion) {
  const QString payload = DNMRIMWebServicer::createPayloadByChat(row, servicer->userName());
  std::weak_ptr<DNMRIMWebServicer> weak = servicer;
  servicer->sendMessageWithChat(row, payload, tag,
                                [weak, row, completion](const QJsonObject& reply, const api::HttpResponse&,
                                                        const std::optional<platform::Error>& error) {
                                  IMManager::instance().pushMessageNeedUpdateInQueue(row);
                                  const bool hasStatus = reply.contains(QStringLiteral("status"));
                                  const qint64 status = api::replyStatus(reply);
                                  const bool success = !error && status == DNMRIMWebServicer::kBroadcastStatusOk;
                                  if (!success) {
                                    if (const auto self = weak.lock()) {
                                      self->showAlertBroadcastFailWithStatus(
                                          hasStatus ? std::optional<qint64>(status) : std::nullopt, reply, error);
                                    }
                                  }
                                  const qint64 code = success ? 1 : (hasStatus ? status : (error ? error->code : 0));
                                  if (completion) completion(success, row, code);
                                });
}

void DNMRIMWebServicer::sendTextMessageWithChat(const BroadcastChatPtr& row, const TagPtr& tag,
                                                BroadcastCompletion completion) {
  publishRow(shared_from_this(), row, tag, std::move(completion));
}

void DNMRIMWebServicer::sendMessageWithChat(const BroadcastChatPtr& row, const TagPtr& tag,
                                            BroadcastCompletion completion) {
  if (!row) {
    if (completion) completion(false, row, kBroadcastUnsupportedKind);
    return;
  }
  // Chat views call from the GUI thread; the member list and the files are read elsewhere.
  if (platform::DispatchQueue::main()->isCurrent()) {
    std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
    onBackground([weak, row, tag, completion] {
      if (const auto self = weak.lock()) {
        self->sendMessageWithChat(row, tag, completion);
      } else if (completion) {
        completion(false, row, kBroadcastNoServicer);
      }
    });
    return;
  }
  switch (kindOf(row)) {
    case GroupChat::kTypeText:
    case GroupChat::kTypeGif:
    case GroupChat::kTypeSticker:
    case GroupChat::kTypeContactCard:
      sendTextMessageWithChat(row, tag, std::move(completion));
      return;
    case GroupChat::kTypeImage:
      sendImageMessageWithChat(row, tag, std::move(completion));
      return;
    case GroupChat::kTypeVoice:
      sendVoiceMessageWithChat(row, tag, std::move(completion));
      return;
    case GroupChat::kTypeVideo:
      sendVideoMessageWithChat(row, tag, std::move(completion));
      return;
    case GroupChat::kTypeFile:
      sendFileMessageWithChat(row, tag, std::move(completion));
      return;
    default:
      DLogInfo("broadcast kind not sent %ld", static_cast<qint64>(kindOf(row)));
      if (completion) completion(false, row, kBroadcastUnsupportedKind);
  }
}

void DNMRIMWebServicer::showAlertBroadcastFailWithStatus(std::optional<qint64> status, const QJsonObject& reply,
                                                         const std::optional<platform::Error>& error) {
  QString text;
  if (status == kBroadcastStatusTooOften) {
    const double limit = static_cast<double>(platform::checkedInt64(reply.value(QStringLiteral("limit"))).value_or(0));
    text = platform::stringWithFormat(foundation::localized(QString::fromLatin1(kBroadcastWaitKey)),
                                      MiscUtil::convertTimerStringByTimeInterval(limit));
  } else {
    const qint64 shown = status ? *status : (error ? error->code : 0);
    text = platform::stringWithFormat(foundation::localized(QString::fromLatin1(kBroadcastFailedKey)),
                                      QString::number(shown));
  }
  showAlertTitle(text, QString());
}

void DNMRIMWebServicer::showAlertTitle(const QString& title, const QString& /*body*/) {
  // The main window shows it; its observers expect the main queue.
  platform::DispatchQueue::main()->async([title] {
    platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, QVariant(),
                                                       QVariantMap{{QStringLiteral("msg"), title}});
  });
}
