// Cards of a kanban: paging, detail, creating, editing, moving, archiving, comments, the card
// log, checklist items, copying and sharing.
#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/calls/BoardCalls.h"

namespace api {

namespace {

const QString kPayload = QStringLiteral("payload");
const QString kExpire = QStringLiteral("expire");
const QString kTagIds = QStringLiteral("tagIds");
const QString kCoverObject = QStringLiteral("coverObject");
const QString kNeedCalendarMessage = QStringLiteral("needCalendarMessage");
const QString kItemId = QStringLiteral("itemId");

const QString kCardListPath = QStringLiteral("/api/v5/kanban/card/list");

}  // namespace

QVariantMap BoardCalls::kanbanCard(qint64 kanbanId, const QVariant& cardId) {
  return {{kKanbanId, kanbanId}, {kCardId, cardId}};
}

// ---------------------------------------------------------------- Cards

void BoardCalls::board_getCardListWithUserID(const QVariant& userId, const QString& userName, const QVariant& kanbanId,
                                             const QVariant& boardId, const QString& afterPosition,
                                             const QStringList& titles, const QVariantList& tagIds,
                                             const QVariantList& delegaters, const QString& filterMode,
                                             DataCompletion completion) {
  if (!isNumber(userId) || !isNumber(kanbanId) || !isNumber(boardId)) return;
  QVariantMap params{{kKanbanId, kanbanId},
                     {kBoardId, boardId},
                     {QStringLiteral("afterPosition"), afterPosition.isNull() ? QStringLiteral("0") : afterPosition}};
  if (!titles.isEmpty()) params.insert(QStringLiteral("filterTitle"), titles.first());
  if (!delegaters.isEmpty()) params.insert(QStringLiteral("filterDelegates"), delegaters);
  if (!tagIds.isEmpty()) params.insert(QStringLiteral("filterTagIds"), tagIds);
  // A mode means nothing without a filter to combine.
  if (!filterMode.isNull() && (!titles.isEmpty() || !delegaters.isEmpty() || !tagIds.isEmpty()))
    params.insert(QStringLiteral("filterMode"), filterMode);
  sendCardServiceCall(kHttpPost, kCardListPath, userName, params, kLogUnlessOk, std::move(completion));
}

void BoardCalls::board_getCardDetailWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                               std::optional<qint64> kanbanId, std::optional<qint64> cardId,
                                               DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !cardId) return;
  sendKanbanCall(kHttpGet, kanbanPath(userId, QStringLiteral("/card/detail")), userName, token,
                 kanbanCard(*kanbanId, *cardId), std::move(completion));
}

void BoardCalls::board_createCardWithUserID(const CardCreateFields& fields, DataCompletion completion) {
  if (!given(fields.userId) || fields.token.isNull()) return;
  QVariantMap params{{kKanbanId, fields.kanbanId},
                     {kBoardId, fields.boardId},
                     {kTitle, fields.title},
                     {kColor, fields.colorNumber.value_or(0)},
                     {kPayload, fields.payload.isNull() ? QStringLiteral("") : fields.payload},
                     {kExpire, fields.expire ? QVariant(*fields.expire) : QVariant(0)}};
  if (fields.position) params.insert(kPosition, *fields.position);
  if (fields.delegates) params.insert(QStringLiteral("delegates"), *fields.delegates);
  if (!fields.files.isEmpty()) params.insert(QStringLiteral("files"), fields.files);
  if (!fields.tagIds.isEmpty()) params.insert(kTagIds, fields.tagIds);
  if (!fields.coverObject.isNull()) params.insert(kCoverObject, fields.coverObject);
  if (fields.checklist) params.insert(QStringLiteral("checklistItemTitles"), *fields.checklist);
  if (given(fields.needCalendarMessage)) params.insert(kNeedCalendarMessage, fields.needCalendarMessage);
  sendKanbanCall(kHttpPost, kanbanPath(fields.userId, QStringLiteral("/card")), fields.userName, fields.token, params,
                 std::move(completion));
}

void BoardCalls::board_createCardWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                            qint64 kanbanId, qint64 boardId, const QString& title,
                                            std::optional<int> colorNumber, const QString& payload,
                                            std::optional<double> position, std::optional<double> expire,
                                            const std::optional<QVariantList>& delegates, const QVariantList& files,
                                            const QVariantList& tagIds, const QString& coverObject,
                                            const std::optional<QStringList>& checklist,
                                            const QVariant& needCalendarMessage, DataCompletion completion) {
  board_createCardWithUserID({userId, userName, token, kanbanId, boardId, title, colorNumber, payload, position, expire,
                              delegates, files, tagIds, coverObject, checklist, needCalendarMessage},
                             std::move(completion));
}

void BoardCalls::board_editCardWithUserID(const CardEditFields& fields, DataCompletion completion) {
  if (!given(fields.userId) || fields.token.isNull()) return;
  QVariantMap params = kanbanCard(fields.kanbanId, fields.cardId);
  if (fields.boardId) params.insert(kBoardId, *fields.boardId);
  if (!fields.title.isNull()) params.insert(kTitle, fields.title);
  if (fields.colorNumber) params.insert(kColor, *fields.colorNumber);
  if (!fields.payload.isNull()) params.insert(kPayload, fields.payload);
  if (fields.expire) params.insert(kExpire, *fields.expire);
  if (!fields.addDelegates.isEmpty()) params.insert(QStringLiteral("delegatesAdd"), fields.addDelegates);
  if (!fields.removeDelegates.isEmpty()) params.insert(QStringLiteral("delegatesRemove"), fields.removeDelegates);
  // An empty list clears the labels, which the service reads from an empty text.
  if (fields.tagIds)
    params.insert(kTagIds, fields.tagIds->isEmpty() ? QVariant(QStringLiteral("")) : QVariant(*fields.tagIds));
  if (!fields.coverObject.isNull()) params.insert(kCoverObject, fields.coverObject);
  if (given(fields.needCalendarMessage)) params.insert(kNeedCalendarMessage, fields.needCalendarMessage);
  sendKanbanCall(kHttpPut, kanbanPath(fields.userId, QStringLiteral("/card/edit")), fields.userName, fields.token,
                 params, std::move(completion));
}

void BoardCalls::board_editCardWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                          qint64 kanbanId, std::optional<qint64> boardId, qint64 cardId,
                                          const QString& title, std::optional<int> colorNumber, const QString& payload,
                                          std::optional<double> expire, const QVariantList& addDelegates,
                                          const QVariantList& removeDelegates,
                                          const std::optional<QVariantList>& tagIds, const QString& coverObject,
                                          const QVariant& needCalendarMessage, DataCompletion completion) {
  board_editCardWithUserID({userId, userName, token, kanbanId, boardId, cardId, title, colorNumber, payload, expire,
                            addDelegates, removeDelegates, tagIds, coverObject, needCalendarMessage},
                           std::move(completion));
}

void BoardCalls::board_deleteCardWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                            std::optional<qint64> kanbanId, std::optional<qint64> cardId,
                                            DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !cardId) return;
  sendKanbanCall(kHttpDelete, kanbanPath(userId, QStringLiteral("/card")), userName, token,
                 kanbanCard(*kanbanId, *cardId), std::move(completion));
}

void BoardCalls::board_changeCardPositionWithUserID(const QVariant& userId, const QString& userName,
                                                    const QString& token, std::optional<qint64> kanbanId,
                                                    std::optional<qint64> boardId, std::optional<qint64> cardId,
                                                    double position, DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !cardId) return;
  QVariantMap params = kanbanCard(*kanbanId, *cardId);
  params.insert(kPosition, position);
  if (boardId) params.insert(kBoardId, *boardId);
  sendKanbanCall(kHttpPut, kanbanPath(userId, QStringLiteral("/card/position")), userName, token, params,
                 std::move(completion));
}

void BoardCalls::board_moveMultiCardsWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                                qint64 kanbanId, qint64 boardId, const QVariantList& cardIds,
                                                DataCompletion completion) {
  if (!given(userId) || token.isNull()) return;
  QVariantMap params = kanbanCard(kanbanId, cardIds);
  params.insert(kBoardId, boardId);
  sendKanbanCall(kHttpPut, kanbanPath(userId, QStringLiteral("/card/position/batch")), userName, token, params,
                 std::move(completion));
}

void BoardCalls::board_deleteMultiCardsWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                                  qint64 kanbanId, const QVariantList& cardIds,
                                                  DataCompletion completion) {
  if (!given(userId) || token.isNull()) return;
  sendKanbanCall(kHttpPut, kanbanPath(userId, QStringLiteral("/delete/cards")), userName, token,
                 kanbanCard(kanbanId, cardIds), std::move(completion));
}

// ---------------------------------------------------------------- Archive

void BoardCalls::board_archiveCardViewersWithUserID(const QVariant& userId, const QString& userName,
                                                    const QString& token, std::optional<qint64> kanbanId,
                                                    std::optional<qint64> cardId, DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !cardId) return;
  sendKanbanCall(kHttpPut, kanbanPath(userId, QStringLiteral("/card/archive")), userName, token,
                 kanbanCard(*kanbanId, *cardId), std::move(completion));
}

void BoardCalls::board_unArchiveCardViewersWithUserID(const QVariant& userId, const QString& userName,
                                                      const QString& token, std::optional<qint64> kanbanId,
                                                      std::optional<qint64> cardId, DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !cardId) return;
  sendKanbanCall(kHttpPut, kanbanPath(userId, QStringLiteral("/card/unarchive")), userName, token,
                 kanbanCard(*kanbanId, *cardId), std::move(completion));
}

void BoardCalls::board_unArchiveCardsWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                                std::optional<qint64> kanbanId,
                                                const std::optional<QVariantList>& cardIds,
                                                std::optional<qint64> boardId, DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !cardIds) return;
  QVariantMap params = kanbanCard(*kanbanId, *cardIds);
  if (boardId) params.insert(kBoardId, *boardId);
  sendKanbanCall(kHttpPut, kanbanPath(userId, QStringLiteral("/card/unarchive")), userName, token, params,
                 std::move(completion));
}

void BoardCalls::board_getKanbanArchiveCardsWithUserID(const QVariant& userId, const QString& userName,
                                                       const QString& token, std::optional<qint64> kanbanId,
                                                       std::optional<qint64> archiveTime, const QString& searchTitle,
                                                       DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId) return;
  QVariantMap params{{kKanbanId, *kanbanId}};
  if (archiveTime) params.insert(QStringLiteral("archiveTime"), *archiveTime);
  if (!searchTitle.isNull()) params.insert(QStringLiteral("search"), searchTitle);
  sendKanbanCall(kHttpGet, kanbanPath(userId, QStringLiteral("/archive")), userName, token, params,
                 std::move(completion));
}

void BoardCalls::board_deleteAllArchiveCardsWithUserID(const QVariant& userId, const QString& userName,
                                                       const QString& token, qint64 kanbanId,
                                                       DataCompletion completion) {
  if (!given(userId) || token.isNull()) return;
  sendKanbanCall(kHttpDelete, kanbanPath(userId, QStringLiteral("/card/allarchive")), userName, token,
                 QVariantMap{{kKanbanId, kanbanId}}, std::move(completion));
}

// ---------------------------------------------------------------- Comments and card log

void BoardCalls::board_createCardReplyWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                                 std::optional<qint64> kanbanId, std::optional<qint64> cardId,
                                                 const QString& payload, DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !cardId) return;
  QVariantMap params = kanbanCard(*kanbanId, *cardId);
  params.insert(kPayload, payload);
  sendKanbanCall(kHttpPost, kanbanPath(userId, QStringLiteral("/card/reply")), userName, token, params,
                 std::move(completion));
}

void BoardCalls::board_deleteCardReplyWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                                 std::optional<qint64> kanbanId, std::optional<qint64> replyId,
                                                 DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !replyId) return;
  sendKanbanCall(kHttpDelete, kanbanPath(userId, QStringLiteral("/card/reply")), userName, token,
                 QVariantMap{{kKanbanId, *kanbanId}, {QStringLiteral("replyId"), *replyId}}, std::move(completion));
}

void BoardCalls::board_getCardLogWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                            std::optional<qint64> kanbanId, std::optional<qint64> cardId,
                                            std::optional<qint64> queryLogid, DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !cardId) return;
  QVariantMap params = kanbanCard(*kanbanId, *cardId);
  if (queryLogid) params.insert(QStringLiteral("queryLogId"), *queryLogid);
  sendKanbanCall(kHttpGet, kanbanPath(userId, QStringLiteral("/card/log")), userName, token, params,
                 std::move(completion));
}

// ---------------------------------------------------------------- Checklist

void BoardCalls::board_createTodoForCardWithUserID(const QVariant& userId, const QString& userName,
                                                   const QString& token, std::optional<qint64> kanbanId,
                                                   std::optional<qint64> cardId, const QString& title,
                                                   DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !cardId || title.isNull()) return;
  QVariantMap params = kanbanCard(*kanbanId, *cardId);
  params.insert(kTitle, title);
  sendKanbanCall(kHttpPost, kanbanPath(userId, QStringLiteral("/card/checklist/item")), userName, token, params,
                 std::move(completion));
}

void BoardCalls::board_editTodoWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                          std::optional<qint64> kanbanId, std::optional<qint64> cardId,
                                          std::optional<qint64> ItemID, const QString& title,
                                          std::optional<int> checked, std::optional<double> position,
                                          DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !cardId || !ItemID) return;
  QVariantMap params = kanbanCard(*kanbanId, *cardId);
  params.insert(kItemId, *ItemID);
  // One change per request: the service applies the first field it finds.
  if (!title.isNull())
    params.insert(kTitle, title);
  else if (checked)
    params.insert(QStringLiteral("checked"), *checked);
  else if (position)
    params.insert(kPosition, *position);
  sendKanbanCall(kHttpPut, kanbanPath(userId, QStringLiteral("/card/checklist/item")), userName, token, params,
                 std::move(completion));
}

void BoardCalls::board_deleteTodoWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                            std::optional<qint64> kanbanId, std::optional<qint64> cardId,
                                            std::optional<qint64> ItemID, DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !cardId || !ItemID) return;
  QVariantMap params = kanbanCard(*kanbanId, *cardId);
  params.insert(kItemId, *ItemID);
  sendKanbanCall(kHttpDelete, kanbanPath(userId, QStringLiteral("/card/checklist/item")), userName, token, params,
                 std::move(completion));
}

// ---------------------------------------------------------------- Copy and share

void BoardCalls::board_copyCardsWithUserID(const CardCopyFields& fields, DataCompletion completion) {
  if (!given(fields.userId) || fields.token.isNull() || !fields.sourceKanbanId || !fields.sourceCardId) return;
  QVariantMap params{{QStringLiteral("sourceCardId"), *fields.sourceCardId},
                     {QStringLiteral("sourceKanbanId"), *fields.sourceKanbanId},
                     {QStringLiteral("targetKanbanId"), fields.targetKanbanId},
                     {QStringLiteral("targetBoardId"), fields.targetBoardId},
                     {QStringLiteral("copyFile"), fields.copyFile.value_or(1)},
                     {QStringLiteral("copyTag"), fields.copyTag.value_or(1)},
                     {QStringLiteral("copyExpire"), fields.copyExpire.value_or(1)},
                     {QStringLiteral("copyDelegate"), fields.copyDelegate.value_or(1)},
                     {QStringLiteral("copyReply"), fields.copyReply.value_or(1)},
                     {QStringLiteral("copyChecklist"), fields.copyCheckList.value_or(1)}};
  if (!fields.payload.isNull()) params.insert(kPayload, fields.payload);
  sendKanbanCall(kHttpPost, kanbanPath(fields.userId, QStringLiteral("/card/copy")), fields.userName, fields.token,
                 params, std::move(completion));
}

void BoardCalls::board_copyCardsWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                           std::optional<qint64> sourceKanbanId, qint64 targetKanbanId,
                                           std::optional<qint64> sourceCardId, qint64 targetBoardId,
                                           std::optional<int> copyFile, std::optional<int> copyTag,
                                           std::optional<int> copyExpire, std::optional<int> copyDelegate,
                                           std::optional<int> copyReply, std::optional<int> copyCheckList,
                                           const QString& payload, DataCompletion completion) {
  board_copyCardsWithUserID({userId, userName, token, sourceKanbanId, targetKanbanId, sourceCardId, targetBoardId,
                             copyFile, copyTag, copyExpire, copyDelegate, copyReply, copyCheckList, payload},
                            std::move(completion));
}

void BoardCalls::board_shareCardWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                           qint64 kanbanId, qint64 cardId, const QStringList& topics,
                                           const QString& kanbanTitle, DataCompletion completion) {
  if (!given(userId) || token.isNull()) return;
  QVariantMap params = kanbanCard(kanbanId, cardId);
  params.insert(QStringLiteral("topic"), topics);
  params.insert(QStringLiteral("kanbanTitle"), kanbanTitle);
  sendKanbanCall(kHttpPost, kanbanPath(userId, QStringLiteral("/card/share")), userName, token, params,
                 std::move(completion));
}

}  // namespace api
