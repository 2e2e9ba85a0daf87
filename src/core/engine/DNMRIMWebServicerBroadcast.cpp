// Broadcast to tag lists: one payload for every member of a tag, posted once; the media kinds
// first store their files (each in an archive of its own) and climb their status ladders, so that
// a resend continues where the last attempt stopped.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include "core/api/AccountSysAPI.h"
#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/BroadcastChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Tag.h"
#include "core/rooms/TagContact.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace {

using BroadcastChatPtr = DNMRIMWebServicer::BroadcastChatPtr;

constexpr int kKindText = GroupChat::kTypeText;
constexpr int kKindImage = GroupChat::kTypeImage;
constexpr int kKindVoice = GroupChat::kTypeVoice;
constexpr int kKindVideo = GroupChat::kTypeVideo;
constexpr int kKindGif = GroupChat::kTypeGif;
constexpr int kKindFile = GroupChat::kTypeFile;
constexpr int kKindSticker = GroupChat::kTypeSticker;
constexpr int kKindContactCard = GroupChat::kTypeContactCard;
constexpr int kStatusStopped = GroupChat::kStatusUploadCancelled;

std::mutex& transferMutex() {
  static std::mutex mutex;
  return mutex;
}
DNMRIMWebServicer::BroadcastTransfer& transferSeam() {
  static DNMRIMWebServicer::BroadcastTransfer transfer;
  return transfer;
}
DNMRIMWebServicer::BroadcastTransfer transfer() {
  std::lock_guard lock(transferMutex());
  return transferSeam();
}

// Upload keys of video rows stopped by the user: their running uploads end without advancing.
std::mutex& stoppedMutex() {
  static std::mutex mutex;
  return mutex;
}
QSet<QString>& stoppedUploads() {
  static QSet<QString> keys;
  return keys;
}
bool takeStopped(const QString& cacheKey) {
  std::lock_guard lock(stoppedMutex());
  return stoppedUploads().remove(cacheKey);
}

QString utcDateText() {
  return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

int statusOf(const BroadcastChatPtr& row) {
  return row->sendStatus.value_or(0);
}
int kindOf(const BroadcastChatPtr& row) {
  return row->messageType.value_or(kKindText);
}

QJsonObject mediaInfo(const BroadcastChatPtr& row) {
  return row->txtDict().value_or(QJsonObject());
}

// Merges a value into the media info and writes it with the new status.
void writeStep(const BroadcastChatPtr& row, const QString& key, const QJsonValue& value, int status) {
  QJsonObject info = mediaInfo(row);
  info.insert(key, value);
  row->setText(MiscUtil::dictionaryToString(info));
  row->sendStatus = status;
  row->updateSendStatusAndText();
}

// The status a successful send request leaves, by kind; none when the kind keeps its status.
std::optional<int> finishedStatus(int kind, int status) {
  switch (kind) {
    case kKindText:
    case kKindVoice:
    case kKindFile:
      return status < 2 ? std::optional<int>(2) : std::nullopt;
    case kKindImage:
      return status < 3 ? std::optional<int>(3) : std::nullopt;
    case kKindVideo:
      return status <= 3 ? std::optional<int>(4) : std::nullopt;
    case kKindGif:
      return status < 0 ? std::optional<int>(0) : std::nullopt;
    case kKindSticker:
    case kKindContactCard:
      return status <= 0 ? std::optional<int>(1) : std::nullopt;
    default:
      return std::nullopt;
  }
}

void postProgress(double progress, const QString& uploadKey) {
  platform::NotificationCenter::defaultCenter().post(
      QString::fromLatin1(DNMRIMWebServicer::kProgressNotification),
      QVariant(QVariantMap{{QStringLiteral("progress"), progress}, {QStringLiteral("upload_key"), uploadKey}}), {});
}

void fail(const DNMRIMWebServicer::BroadcastCompletion& completion, const BroadcastChatPtr& row, qint64 code) {
  DLogInfo("broadcast step fail %@ code %ld", row->upload_key(), code);
  if (completion) completion(false, row, code);
}

// Runs the next ladder step off the upload's completion queue.
void onBackground(std::function<void()> task) {
  platform::DispatchQueue::global()->async(std::move(task));
}

}  // namespace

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
  return createChatWithInfo(info, 1, kKindText, tag, accountName);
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
    case kKindImage:
      return 4;
    case kKindVoice:
      return 5;
    case kKindVideo:
    case kKindGif:
    case kKindFile:
    case kKindSticker:
    case kKindContactCard:
      return messageType;
    default:
      return 0;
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
  if (kind == kKindText) {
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
    if (kind == kKindVoice || kind == kKindVideo) {
      for (const char* key : {"voice_duration", "video_duration"}) {
        const QString name = QString::fromLatin1(key);
        if (!content.contains(name)) continue;
        const std::optional<qint64> seconds = platform::checkedInt64(content.value(name));
        if (seconds) content.insert(name, *seconds * 1000);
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
  api::AccountSysAPI::instance().broadcastWithUserID(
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
static void publishRow(const std::shared_ptr<DNMRIMWebServicer>& servicer, const BroadcastChatPtr& row,
                       const DNMRIMWebServicer::TagPtr& tag, DNMRIMWebServicer::BroadcastCompletion completion) {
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
    case kKindText:
    case kKindGif:
    case kKindSticker:
    case kKindContactCard:
      sendTextMessageWithChat(row, tag, std::move(completion));
      return;
    case kKindImage:
      sendImageMessageWithChat(row, tag, std::move(completion));
      return;
    case kKindVoice:
      sendVoiceMessageWithChat(row, tag, std::move(completion));
      return;
    case kKindVideo:
      sendVideoMessageWithChat(row, tag, std::move(completion));
      return;
    case kKindFile:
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
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kPopupNormalAlertNotification), QVariant(),
                                                       QVariantMap{{QStringLiteral("msg"), title}});
  });
}

// ---------------------------------------------------------------------------------------------
// Media ladders
// ---------------------------------------------------------------------------------------------

void DNMRIMWebServicer::sendImageMessageWithChat(const BroadcastChatPtr& row, const TagPtr& tag,
                                                 BroadcastCompletion completion) {
  const auto self = shared_from_this();
  switch (statusOf(row)) {
    case 0:
      uploadFileByChat(
          row, QStringLiteral("thumb_path"), QStringLiteral("image/jpeg"),
          [self, row, tag, completion](qint64 code, const QString& key) {
            if (code != 1) return fail(completion, row, code);
            writeStep(row, QStringLiteral("thumb_key"), key, 1);
            onBackground([self, row, tag, completion] { self->sendImageMessageWithChat(row, tag, completion); });
          });
      return;
    case 1:
      uploadFileByChat(row, QStringLiteral("image_path"), QStringLiteral("image/jpeg"),
                       [self, row, tag, completion](qint64 code, const QString& key) {
                         if (code != 1) return fail(completion, row, code);
                         writeStep(row, QStringLiteral("image_key"), key, 2);
                         publishRow(self, row, tag, completion);
                       });
      return;
    case 2:
      publishRow(self, row, tag, std::move(completion));
      return;
    default:
      fail(completion, row, kBroadcastUnsupportedKind);
  }
}

// Voice and file rows: one upload, then publishing.
static void sendSingleFile(const std::shared_ptr<DNMRIMWebServicer>& self, const BroadcastChatPtr& row,
                           const DNMRIMWebServicer::TagPtr& tag, const QString& pathKey, const QString& storedKey,
                           DNMRIMWebServicer::BroadcastCompletion completion) {
  switch (statusOf(row)) {
    case 0:
      self->uploadFileByChat(row, pathKey, QStringLiteral("audio/m4a"),
                             [self, row, tag, storedKey, completion](qint64 code, const QString& key) {
                               if (code != 1) return fail(completion, row, code);
                               writeStep(row, storedKey, key, 1);
                               publishRow(self, row, tag, completion);
                             });
      return;
    case 1:
      publishRow(self, row, tag, std::move(completion));
      return;
    default:
      fail(completion, row, DNMRIMWebServicer::kBroadcastUnsupportedKind);
  }
}

void DNMRIMWebServicer::sendVoiceMessageWithChat(const BroadcastChatPtr& row, const TagPtr& tag,
                                                 BroadcastCompletion completion) {
  sendSingleFile(shared_from_this(), row, tag, QStringLiteral("voice_path"), QStringLiteral("voice_key"),
                 std::move(completion));
}

void DNMRIMWebServicer::sendFileMessageWithChat(const BroadcastChatPtr& row, const TagPtr& tag,
                                                BroadcastCompletion completion) {
  sendSingleFile(shared_from_this(), row, tag, QStringLiteral("file_path"), QStringLiteral("file_key"),
                 std::move(completion));
}

void DNMRIMWebServicer::sendVideoMessageWithChat(const BroadcastChatPtr& row, const TagPtr& tag,
                                                 BroadcastCompletion completion) {
  const auto self = shared_from_this();
  if (statusOf(row) == kStatusStopped) {
    const QJsonObject info = mediaInfo(row);
    const auto isEmptyText = [&info](const char* key) {
      const QJsonValue value = info.value(QString::fromLatin1(key));
      return value.isString() && value.toString().isEmpty();
    };
    int status = 3;
    if (isEmptyText("video_path")) {
      status = 0;
    } else if (isEmptyText("thumb_key")) {
      status = 1;
    } else if (isEmptyText("video_key")) {
      status = 2;
    }
    row->sendStatus = status;
    row->updateSendStatus();
    std::lock_guard lock(stoppedMutex());
    stoppedUploads().remove(row->upload_key() + QStringLiteral("-thumb"));
    stoppedUploads().remove(row->upload_key() + QStringLiteral("-video"));
  }
  const QString thumbCacheKey = row->upload_key() + QStringLiteral("-thumb");
  const QString videoCacheKey = row->upload_key() + QStringLiteral("-video");
  switch (statusOf(row)) {
    case 0:
      convertVideoToMp4WithChat(row, [self, row, tag, completion](qint64 code) {
        if (code != 1) return fail(completion, row, code == 0 ? kBroadcastConversionFailed : code);
        self->sendVideoMessageWithChat(row, tag, completion);
      });
      return;
    case 1:
      uploadFileByChat(
          row, QStringLiteral("thumb_path"), QStringLiteral("image/jpeg"),
          [self, row, tag, completion, thumbCacheKey](qint64 code, const QString& key) {
            if (takeStopped(thumbCacheKey)) return fail(completion, row, kBroadcastUploadCancelled);
            if (code != 1) return fail(completion, row, code);
            writeStep(row, QStringLiteral("thumb_key"), key, 2);
            onBackground([self, row, tag, completion] { self->sendVideoMessageWithChat(row, tag, completion); });
          });
      return;
    case 2:
      uploadFileByChat(row, QStringLiteral("video_path"), QStringLiteral("image/jpeg"),
                       [self, row, tag, completion, videoCacheKey](qint64 code, const QString& key) {
                         if (takeStopped(videoCacheKey)) return fail(completion, row, kBroadcastUploadCancelled);
                         if (code != 1) return fail(completion, row, code);
                         writeStep(row, QStringLiteral("video_key"), key, 3);
                         publishRow(self, row, tag, completion);
                       });
      return;
    case 3:
      publishRow(self, row, tag, std::move(completion));
      return;
    default:
      fail(completion, row, kBroadcastUnsupportedKind);
  }
}

void DNMRIMWebServicer::cancelUploadFileByChat(const BroadcastChatPtr& row) {
  if (!row || kindOf(row) != kKindVideo) return;
  const QString key = row->upload_key();
  if (const auto cancel = transfer().cancelConversion) cancel(key);
  {
    // The storage cannot stop a form already sent; the step that ends after this does not advance.
    std::lock_guard lock(stoppedMutex());
    stoppedUploads().insert(key + QStringLiteral("-thumb"));
    stoppedUploads().insert(key + QStringLiteral("-video"));
  }
  row->sendStatus = kStatusStopped;
  row->updateSendStatus();
}

// ---------------------------------------------------------------------------------------------
// Archives, uploads, conversion, saving
// ---------------------------------------------------------------------------------------------

QString DNMRIMWebServicer::zipFileToUploadWithFilePath(const QString& filePath, const QString& password,
                                                       const QString& zipWritePath) {
  // Without a path the archive still gets a name of its own: two packs never share a file.
  const QString archivePath = zipWritePath.isEmpty()
                                  ? DNMRMediaFileManager::getTempPathForFileName(
                                        QString::fromLatin1(kBroadcastArchivePrefix) +
                                        QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".zip"))
                                  : zipWritePath;
  if (archivePath.isEmpty()) return QString();
  QFile::remove(archivePath);
  if (!password.isEmpty()) DLogInfo("upload file with zip password");
  if (filePath.isEmpty() || !QFileInfo::exists(filePath)) {
    DLogInfo("%s file not exist", __func__);
    return QString();
  }
  const auto pack = transfer().packArchive;
  if (!pack || !pack(filePath, password, archivePath)) {
    DLogInfo("Zip file fail");
    QFile::remove(archivePath);
    return QString();
  }
  return archivePath;
}

void DNMRIMWebServicer::uploadFileByChat(const BroadcastChatPtr& row, const QString& mediaInfoKey,
                                         const QString& mimeType, BroadcastUploadCompletion completion) {
  uploadFileByChat(row, mediaInfoKey, mimeType, QString(), std::move(completion));
}

void DNMRIMWebServicer::uploadFileByChat(const BroadcastChatPtr& row, const QString& mediaInfoKey,
                                         const QString& /*mimeType*/, const QString& zipWritePath,
                                         BroadcastUploadCompletion completion) {
  const QString account = userName();
  std::weak_ptr<DNMRIMWebServicer> weak = weak_from_this();
  auto queue = platform::DispatchQueue::create(QString::fromLatin1(kBroadcastUploadQueueLabel));
  queue->async([queue, row, mediaInfoKey, zipWritePath, account, completion, weak] {
    broadcastCacheAdd(row);
    const QJsonObject info = mediaInfo(row);
    const QString fileName = info.value(mediaInfoKey).toString();
    const QString password = info.value(QStringLiteral("zip_password")).toString();
    QString source = fileName.isEmpty() ? QString() : DNMRMediaFileManager::getFilePathByFileName(fileName, account);
    if (source.isEmpty() || !QFileInfo::exists(source)) {
      source = fileName.isEmpty() ? QString() : DNMRMediaFileManager::getTempPathForFileName(fileName);
    }
    const QString archive = zipFileToUploadWithFilePath(source, password, zipWritePath);
    const auto end = [row, completion, weak](qint64 code, const QString& key) {
      broadcastCacheRemove(row);
      // The ladder writes the row after each step: not once the servicer has stopped.
      if (!runningServicer(weak)) code = kBroadcastNoServicer;
      if (completion) completion(code, key);
    };
    if (archive.isEmpty()) {
      DLogInfo("%s -- fail: zipDataPath is nil", "uploadFileByChat");
      return end(kBroadcastNoArchive, QString());
    }
    QFile file(archive);
    const bool opened = file.open(QIODevice::ReadOnly);
    const QByteArray data = opened ? file.readAll() : QByteArray();
    file.close();
    const auto upload = transfer().upload;
    if (!opened || !upload) {
      DLogInfo("%s -- fail: archive not uploaded", "uploadFileByChat");
      QFile::remove(archive);
      return end(0, QString());
    }
    const QString uploadKey = row->upload_key();
    upload(
        data, fileName, QString::fromLatin1(kBroadcastUploadMime), QString::fromLatin1(kBroadcastUploadFolder),
        QString::fromLatin1(kBroadcastUploadPostfix),
        [uploadKey](double fraction) {
          platform::DispatchQueue::main()->async([fraction, uploadKey] { postProgress(fraction, uploadKey); });
        },
        [archive, end](qint64 code, const QString& key) {
          QFile::remove(archive);
          end(code, key);
        });
  });
}

void DNMRIMWebServicer::convertVideoToMp4WithChat(const BroadcastChatPtr& row,
                                                  std::function<void(qint64 code)> completion) {
  const auto report = [completion](qint64 code) {
    if (completion) completion(code);
  };
  broadcastCacheAdd(row);
  if (!row || kindOf(row) != kKindVideo) {
    broadcastCacheRemove(row);
    return report(0);
  }
  const BroadcastTransfer seam = transfer();
  if (seam.isConverting && seam.isConverting(row)) {
    DLogInfo("video converting key:%@", row->uploadFileReuseKey());
    return report(kBroadcastStillConverting);
  }
  if (statusOf(row) != 0) {
    broadcastCacheRemove(row);
    return report(1);
  }
  const QString oriPath = mediaInfo(row).value(QStringLiteral("oriPath")).toString();
  if (oriPath.isEmpty() || !QFileInfo::exists(oriPath) || !seam.convertVideo) {
    DLogInfo("ORi path file not exist");
    broadcastCacheRemove(row);
    return report(0);
  }
  const QString name = DNMRMediaFileManager::createRadonVideoFileName();
  const QString dest = DNMRMediaFileManager::getFilePathByFileName(name, row->sender);
  const QString reuseKey = row->uploadFileReuseKey();
  seam.convertVideo(
      oriPath, dest, row->upload_key(), [reuseKey](double p) { postProgress(p * 0.25 + 0.25, reuseKey); },
      [row, name, dest, report](qint64 code) {
        if (code == 1) {
          QJsonObject info = mediaInfo(row);
          info.insert(QStringLiteral("video_path"), name);
          info.insert(QStringLiteral("video_duration"),
                      DNMRMediaFileManager::durationFromURL(QUrl::fromLocalFile(dest)));
          info.insert(QStringLiteral("video_size"), static_cast<qint64>(DNMRMediaFileManager::fileSizrFromPath(dest)));
          row->setText(MiscUtil::dictionaryToString(info));
          row->sendStatus = 1;
          row->updateSendStatusAndText();
        }
        broadcastCacheRemove(row);
        report(code);
      });
}

void DNMRIMWebServicer::saveFileWithFileName(
    const QString& fileName, const QByteArray& fileData,
    std::function<void(const std::optional<platform::Error>& error)> completion) {
  const QString path = DNMRMediaFileManager::getFilePathByFileName(fileName, userName());
  platform::DispatchQueue::global()->async([path, fileData, completion] {
    std::optional<platform::Error> error;
    if (path.isEmpty() || !DNMRMediaFileManager::instance().saveData(fileData, path)) {
      error = platform::Error(QString::fromLatin1(DNMRMediaFileManager::kErrorDomain), 0,
                              QStringLiteral("write file fail"));
    }
    if (completion) completion(error);
  });
}
