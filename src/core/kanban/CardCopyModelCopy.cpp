// CardCopyModel: the copy request and the description it carries into another room.
#include <QJsonDocument>
#include <QJsonObject>

#include "core/api/ApiTypes.h"
#include "core/api/calls/BoardCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/kanban/CardContentCipher.h"
#include "core/kanban/CardCopyModel.h"

namespace {

const QString kStatusKey = QStringLiteral("status");
constexpr qint64 kStatusSuccess = 1;

// The payload is in the sealed form: a JSON object with both members as texts.
bool isSealed(const QString& payload) {
  const QJsonObject object = QJsonDocument::fromJson(payload.toUtf8()).object();
  return object.value(QStringLiteral("hash_content")).isString() &&
         object.value(QStringLiteral("hash_content_key")).isString();
}

// The description of the card's payload, or a null QString when it cannot be read: a copy with
// an empty description would silently lose it.
QString readableDescription(const QString& payload, const QString& roomId) {
  if (payload.isEmpty()) return QStringLiteral("");
  if (roomId.isEmpty() || !isSealed(payload)) return QString();
  return CardContentCipher::decodePayload(payload, roomId);
}

}  // namespace

QString CardCopyModel::encodePayload(const QString& text, const QString& roomId) const {
  return CardContentCipher::encodePayload(text, userName(), roomId);
}

QString CardCopyModel::createHashContentKey(const QString& accountName, const QString& roomId) const {
  return CardContentCipher::createHashContentKey(accountName, roomId);
}

QString CardCopyModel::getKeyWithRoomID(const QString& roomId) {
  return CardContentCipher::getKeyWithRoomID(roomId);
}

void CardCopyModel::doCopyCard(const CardDataPtr& card, std::optional<qint64> oriKanbanId,
                               const KanbanDataPtr& targetKanban, std::optional<qint64> targetBoardId, bool copyFile,
                               bool copyTag, bool copyExpire, bool copyReply, bool copyCheckList, bool copyDelegate,
                               CopyCompletion completion) {
  if (!card || !card->cardId || !oriKanbanId || !targetKanban || !targetKanban->kanbanId || !targetBoardId) {
    DLogWarn("doCopyCard: a card, its kanban and a target kanban and list are needed; nothing sent");
    return;
  }
  const std::optional<Credentials> account = credentials();
  if (!account) {
    DLogWarn("doCopyCard: no signed-in account with a user id and token; nothing sent");
    return;
  }
  CopyRequest request;
  request.cardId = card->cardId;
  request.oriKanbanId = *oriKanbanId;
  request.targetKanbanId = *targetKanban->kanbanId;
  request.targetBoardId = *targetBoardId;
  request.copyFile = copyFile;
  request.copyTag = copyTag;
  request.copyExpire = copyExpire;
  request.copyReply = copyReply;
  request.copyCheckList = copyCheckList;
  request.copyDelegate = copyDelegate;
  notifyDataLoading(true);
  if (request.targetKanbanId == request.oriKanbanId) {
    // Within its own room the service keeps the stored description.
    sendCopy(*account, request, std::move(completion));
    return;
  }
  // The cipher work runs off the GUI thread, on copies of the card's values.
  std::weak_ptr<CardCopyModel> weak = weak_from_this();
  queue_->async([weak, account = *account, request, payload = card->payload, cardRoom = card->roomId,
                 targetRoom = targetKanban->roomId, completion = std::move(completion)]() mutable {
    const auto self = weak.lock();
    if (!self) return;
    if (targetRoom.isEmpty()) {
      DLogWarn("doCopyCard: the target kanban has no room to encrypt the description for; not copied");
      self->notifyDataLoading(false);
      self->showError(foundation::localized(QString::fromUtf8(kNoTargetRoomKey)));
      return;
    }
    const QString description = readableDescription(payload, cardRoom);
    if (description.isNull()) {
      DLogWarn("doCopyCard: the card's description cannot be decrypted; not copied");
      self->notifyDataLoading(false);
      self->showError(foundation::localized(QString::fromUtf8(kUnreadableDescriptionKey)));
      return;
    }
    request.payload = self->encodePayload(description, targetRoom);
    if (request.payload.isEmpty()) {
      DLogWarn("doCopyCard: the description could not be encrypted for the target room; not copied");
      self->notifyDataLoading(false);
      self->showError(foundation::localized(QString::fromUtf8(kNoTargetRoomKey)));
      return;
    }
    self->sendCopy(account, request, std::move(completion));
  });
}

void CardCopyModel::sendCopy(const Credentials& account, const CopyRequest& request, CopyCompletion completion) {
  api::BoardCalls::CardCopyFields fields;
  fields.userId = QVariant(account.userId);
  fields.userName = account.userName;
  fields.token = account.token;
  fields.sourceKanbanId = request.oriKanbanId;
  fields.targetKanbanId = request.targetKanbanId;
  fields.sourceCardId = request.cardId;
  fields.targetBoardId = request.targetBoardId;
  fields.copyFile = request.copyFile ? 1 : 0;
  fields.copyTag = request.copyTag ? 1 : 0;
  fields.copyExpire = request.copyExpire ? 1 : 0;
  fields.copyDelegate = request.copyDelegate ? 1 : 0;
  fields.copyReply = request.copyReply ? 1 : 0;
  fields.copyCheckList = request.copyCheckList ? 1 : 0;
  fields.payload = request.payload;
  std::weak_ptr<CardCopyModel> weak = weak_from_this();
  api::BoardCalls::instance().board_copyCardsWithUserID(
      fields, [weak, completion = std::move(completion)](const api::ReplyData& data, const api::HttpResponse&,
                                                         const std::optional<platform::Error>& error) {
        platform::DispatchQueue::main()->async([weak, completion, data, error] {
          const auto self = weak.lock();
          if (!self) return;
          self->notifyDataLoading(false);
          if (error)
            self->showErrorWithErrorObject(*error);
          else if (api::replyStatus(data.json) != kStatusSuccess)
            self->showErrorWithErrorObject(data.object().value(kStatusKey).toVariant());
          else if (completion)
            completion(true);
        });
      });
}
