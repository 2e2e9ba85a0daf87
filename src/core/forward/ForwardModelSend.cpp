// Building, storing and handing over the new messages of a forward, target after target.
#include <QJsonArray>

#include "core/database/records/Chat.h"
#include "core/forward/ForwardModel.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"

namespace {

const QStringList kFileKeyNames = {"thumb_key", "image_key", "gif_key", "voice_key", "video_key", "file_key"};

QJsonObject withCopiedKeys(QJsonObject payload, const QMap<QString, QString>& copied) {
  if (copied.isEmpty()) return payload;
  for (const QString& name : kFileKeyNames) {
    const auto found = copied.constFind(payload.value(name).toString());
    if (found != copied.constEnd()) payload.insert(name, found.value());
  }
  return payload;
}

// The text without markup of an HTML message, else its plain text.
QString textOf(const std::shared_ptr<MessageProtocol>& message) {
  if (message->getParseMode() == 1) {
    if (const auto chat = std::dynamic_pointer_cast<Chat>(message)) return chat->getHTMLMessageWithoutTag();
    if (const auto groupChat = std::dynamic_pointer_cast<GroupChat>(message))
      return groupChat->getHTMLMessageWithoutTag();
  }
  return message->getMessageString();
}

}  // namespace

void ForwardModel::startSending(const std::shared_ptr<Run>& run) {
  running_ = weak_from_this().lock();
  run->failed = QList<bool>(run->targets.size(), false);
  std::weak_ptr<ForwardModel> weak = weak_from_this();
  queue_->async([weak, run] {
    if (const auto self = weak.lock()) {
      self->current_ = run;
      self->sendTarget(run, 0);
    }
  });
}

void ForwardModel::sendForwardMessageWithForwardList(const QList<ForwardDataModelPtr>& forwardList,
                                                     const QList<Target>& targets, bool showMessageSource) {
  auto run = std::make_shared<Run>();
  run->items = forwardList;
  run->targets = targets;
  run->showMessageSource = showMessageSource;
  startSending(run);
}

void ForwardModel::sendTarget(const std::shared_ptr<Run>& run, int index) {
  if (index >= run->targets.size()) {
    current_.reset();
    run->handedOver = true;
    finishOnMain();
    reportWhenAnswered(run);
    return;
  }
  const Target& target = run->targets.at(index);
  QList<RowPtr> chats;
  std::optional<qint64> chatRoomID;
  // A message that could not be made leaves the target short of what was forwarded.
  bool missing = false;
  if (const auto* contact = std::get_if<std::shared_ptr<Contact>>(&target); contact && *contact) {
    for (const ForwardDataModelPtr& item : run->items) {
      const RowPtr row =
          getChatFromMessage(item, (*contact)->accountName, run->showMessageSource, item->albumID, index);
      if (!row) {
        missing = true;
        continue;
      }
      chats.append(row);
      if (row->chatroomId) chatRoomID = *row->chatroomId;
    }
  } else if (const auto* group = std::get_if<std::shared_ptr<GroupInfo>>(&target); group && *group) {
    for (const ForwardDataModelPtr& item : run->items) {
      const RowPtr row =
          getGroupChatFromMessage(item, (*group)->groupId.value_or(0), run->showMessageSource, item->albumID, index);
      if (row)
        chats.append(row);
      else
        missing = true;
    }
  }
  std::weak_ptr<ForwardModel> weak = weak_from_this();
  // A contact whose messages could not be made has no room to publish to: nothing is handed over.
  const bool isContact = std::holds_alternative<std::shared_ptr<Contact>>(target);
  if (isContact && !chatRoomID && !chats.isEmpty()) {
    chats.clear();
    missing = true;
  }
  if (missing) run->failed[index] = true;
  run->unanswered += static_cast<int>((chats.size() + kBatchSize - 1) / kBatchSize);
  const Published published = [weak, run, index](bool taken) {
    if (const auto self = weak.lock()) {
      self->queue_->async([weak, run, index, taken] {
        if (const auto model = weak.lock()) model->batchAnswered(run, index, taken);
      });
    }
  };
  forwardMessage(
      chats, isContact ? chatRoomID : std::nullopt,
      [weak, run, index] {
        if (const auto self = weak.lock()) self->sendTarget(run, index + 1);
      },
      published);
}

void ForwardModel::batchAnswered(const std::shared_ptr<Run>& run, int index, bool taken) {
  if (!taken) {
    DLogWarn("forward: target %d did not take a batch", index);
    run->failed[index] = true;
  }
  --run->unanswered;
  reportWhenAnswered(run);
}

void ForwardModel::reportWhenAnswered(const std::shared_ptr<Run>& run) {
  if (!run->handedOver || run->unanswered > 0 || run->reported) return;
  run->reported = true;
  QList<Target> failed;
  for (int i = 0; i < run->targets.size(); ++i)
    if (run->failed.value(i)) failed.append(run->targets.at(i));
  if (failed.isEmpty()) return;
  std::weak_ptr<ForwardModel> weak = weak_from_this();
  platform::DispatchQueue::main()->async([weak, failed] {
    const auto self = weak.lock();
    if (self && self->failedTargets_) self->failedTargets_(failed);
  });
}

ForwardModel::RowPtr ForwardModel::getChatFromMessage(const ForwardDataModelPtr& item, const QString& accountName,
                                                      bool showMessageSource, const QString& albumID,
                                                      int contactIndex) {
  return build(item, accountName, std::nullopt, showMessageSource, albumID, contactIndex);
}

ForwardModel::RowPtr ForwardModel::getGroupChatFromMessage(const ForwardDataModelPtr& item, qint64 groupID,
                                                           bool showMessageSource, const QString& albumID,
                                                           int contactIndex) {
  return build(item, QString(), groupID, showMessageSource, albumID, contactIndex);
}

ForwardModel::RowPtr ForwardModel::build(const ForwardDataModelPtr& item, const QString& account,
                                         std::optional<qint64> groupID, bool showMessageSource, const QString& albumID,
                                         int contactIndex) {
  if (!item || !item->message) return nullptr;
  const RowPtr& message = item->message;
  const std::optional<QJsonObject> extra = composeExtraInfo(sourceOf(message, showMessageSource));
  const QMap<QString, QString> copied = current_ ? current_->copiedKeys : QMap<QString, QString>();
  const int kind = message->messageType.value_or(0);
  QString text = QStringLiteral("");
  std::optional<QJsonObject> media;
  if (const auto photo = std::dynamic_pointer_cast<AlbumMedia>(message)) {
    QJsonObject payload = withCopiedKeys(MiscUtil::receiveJson(photo->text()).object(), copied);
    if (!albumID.isEmpty()) {
      payload.insert(QStringLiteral("album_id"), albumID);
      payload.insert(QStringLiteral("album_index"), photo->album_index.value_or(0));
    }
    media = payload;
  } else if (kind == foundation::kTypeText) {
    text = textOf(message);
  } else if (isMessageTypeWithFile(kind)) {
    media = withCopiedKeys(MiscUtil::receiveJson(message->text()).object(), copied);
  } else if (kind == foundation::kTypeContactCard) {
    media = getMediaInfo(MiscUtil::receiveJson(message->text()).object().value(QStringLiteral("user_name")).toString());
  }
  const bool album = !albumID.isEmpty();
  if (groupID) {
    const GroupBuilder& make = album ? services_.createGroupAlbumMessage : services_.createGroupMessage;
    return make ? make(text, *groupID, kind, media, extra, contactIndex) : nullptr;
  }
  const OneToOneBuilder& make = album ? services_.createAlbumMessage : services_.createMessage;
  return make ? make(text, account, kind, media, extra, contactIndex) : nullptr;
}

void ForwardModel::forwardMessage(const QList<RowPtr>& chats, std::optional<qint64> chatRoomID,
                                  std::function<void()> done, Published published) {
  if (chats.isEmpty()) {
    if (done) done();
    return;
  }
  const qsizetype end = std::min<qsizetype>(kBatchSize, chats.size());
  const QList<RowPtr> batch = chats.mid(0, end);
  if (chatRoomID && services_.publishChats) {
    services_.publishChats(batch, *chatRoomID, published);
  } else if (!chatRoomID && services_.publishGroupChats) {
    services_.publishGroupChats(batch, published);
  } else if (published) {
    published(false);
  }
  const QList<RowPtr> rest = chats.mid(end);
  std::weak_ptr<ForwardModel> weak = weak_from_this();
  queue_->after(services_.pause, [weak, rest, chatRoomID, done, published] {
    if (const auto self = weak.lock()) self->forwardMessage(rest, chatRoomID, done, published);
  });
}

void ForwardModel::finishOnMain() {
  std::weak_ptr<ForwardModel> weak = weak_from_this();
  platform::DispatchQueue::main()->async([weak] {
    if (const auto self = weak.lock()) {
      self->forwarding_ = false;
      self->running_.reset();
    }
  });
}
