// Kanbans, their viewers, lists and labels, and the common form of every kanban call.
#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/calls/BoardCalls.h"
#include "core/api/calls/CallSupport.h"
#include "platform/Numbers.h"

namespace api {

namespace {

const QString kViewers = QStringLiteral("viewers");
const QString kTagId = QStringLiteral("tagId");

}  // namespace

bool BoardCalls::given(const QVariant& value) {
  return value.isValid() && !value.isNull();
}

bool BoardCalls::isNumber(const QVariant& value) {
  return platform::isNumber(value);
}

QString BoardCalls::kanbanPath(const QVariant& userId, const QString& tail) {
  return QStringLiteral("/message/v2/kanban/") + url::pathSegment(userId.toString()) + tail;
}

void BoardCalls::sendKanbanCall(int method, const QString& path, const QString& userName, const QString& token,
                                const QVariant& params, DataCompletion completion) {
  AccountSysAPI::send(calls::tunnelCall(method, path, userName, token, params), std::move(completion));
}

void BoardCalls::sendCardServiceCall(int method, const QString& path, const QString& userName,
                                     const QVariantMap& params, int logCondition, DataCompletion completion) {
  // Without a stored JWT the header is "Bearer " alone; the service refuses it and says so.
  AccountSysAPI::send(
      calls::makeCall(method, path, calls::storedJwtHeaders(userName), params, kContentJson, logCondition),
      std::move(completion));
}

// ---------------------------------------------------------------- Kanbans

void BoardCalls::board_createKanbanWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                              const QString& roomID, DataCompletion completion) {
  if (!given(userId) || token.isNull() || roomID.isNull()) return;
  sendKanbanCall(kHttpPost, kanbanPath(userId, QStringLiteral("/start")), userName, token,
                 QVariantMap{{QStringLiteral("roomId"), roomID}}, std::move(completion));
}

void BoardCalls::board_getKanbanInfoWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                               const QString& roomId, DataCompletion completion) {
  if (!given(userId) || token.isNull() || roomId.isNull()) return;
  sendKanbanCall(kHttpGet, kanbanPath(userId, QStringLiteral("/info")), userName, token,
                 QVariantMap{{QStringLiteral("roomId"), roomId}}, std::move(completion));
}

void BoardCalls::board_getAllKanbanInfoWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                                  DataCompletion completion) {
  if (!given(userId) || token.isNull()) return;
  sendKanbanCall(kHttpGet, kanbanPath(userId, QStringLiteral("/all")), userName, token, QVariant(),
                 std::move(completion));
}

void BoardCalls::board_simpleGetAllKanban(const QVariant& userId, const QString& userName, const QString& token,
                                          DataCompletion completion) {
  if (!given(userId) || token.isNull()) return;
  sendKanbanCall(kHttpGet, kanbanPath(userId, QStringLiteral("/all/simple")), userName, token, QVariant(),
                 std::move(completion));
}

void BoardCalls::board_getKanbanDefaultNameWithUserID(const QVariant& userId, const QString& userName,
                                                      const QString& token, const std::optional<QStringList>& roomIds,
                                                      DataCompletion completion) {
  if (!given(userId) || token.isNull() || !roomIds) return;
  sendKanbanCall(kHttpPost, kanbanPath(userId, QStringLiteral("/default/title")), userName, token,
                 QVariantMap{{QStringLiteral("roomIds"), *roomIds}}, std::move(completion));
}

void BoardCalls::board_changeKanbanWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                              std::optional<qint64> kanbanId, const QString& title,
                                              std::optional<int> colorNumber, const QString& coverObject,
                                              DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId) return;
  QVariantMap params{{kKanbanId, *kanbanId}};
  if (!title.isNull()) params.insert(kTitle, title);
  if (colorNumber) params.insert(QStringLiteral("background"), *colorNumber);
  if (!coverObject.isNull()) params.insert(QStringLiteral("coverObject"), coverObject);
  sendKanbanCall(kHttpPut, kanbanPath(userId, QStringLiteral("/info")), userName, token, params, std::move(completion));
}

void BoardCalls::board_setKanbanReadWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                               std::optional<qint64> kanbanId, std::optional<int> readType,
                                               DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !readType) return;
  sendKanbanCall(kHttpPost, kanbanPath(userId, QStringLiteral("/read")), userName, token,
                 QVariantMap{{kKanbanId, *kanbanId}, {QStringLiteral("readType"), *readType}}, std::move(completion));
}

void BoardCalls::board_addKanbanToFavoriteWithUserID(const QVariant& userId, const QString& userName,
                                                     const QString& token, qint64 kanbanId, DataCompletion completion) {
  if (!given(userId) || token.isNull()) return;
  sendKanbanCall(kHttpPost, kanbanPath(userId, QStringLiteral("/favorite")), userName, token,
                 QVariantMap{{kKanbanId, kanbanId}}, std::move(completion));
}

void BoardCalls::board_deleteKanbanFromFavoriteWithUserID(const QVariant& userId, const QString& userName,
                                                          const QString& token, qint64 kanbanId,
                                                          DataCompletion completion) {
  if (!given(userId) || token.isNull()) return;
  sendKanbanCall(kHttpDelete, kanbanPath(userId, QStringLiteral("/favorite")), userName, token,
                 QVariantMap{{kKanbanId, kanbanId}}, std::move(completion));
}

void BoardCalls::board_getKanbanLogWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                              std::optional<qint64> kanbanId, std::optional<qint64> queryLogid,
                                              DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId) return;
  QVariantMap params{{kKanbanId, *kanbanId}};
  if (queryLogid) params.insert(QStringLiteral("queryLogId"), *queryLogid);
  sendKanbanCall(kHttpGet, kanbanPath(userId, QStringLiteral("/log")), userName, token, params, std::move(completion));
}

void BoardCalls::board_getKanbanDuedateCardsWithUserID(const QVariant& userId, const QString& userName,
                                                       const QString& token, std::optional<qint64> kanbanId,
                                                       DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId) return;
  sendKanbanCall(kHttpGet, kanbanPath(userId, QStringLiteral("/kanban/calendar")), userName, token,
                 QVariantMap{{kKanbanId, *kanbanId}}, std::move(completion));
}

void BoardCalls::board_getDuedateCardsWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                                 DataCompletion completion) {
  if (!given(userId) || token.isNull()) return;
  sendKanbanCall(kHttpGet, kanbanPath(userId, QStringLiteral("/calendar")), userName, token, QVariant(),
                 std::move(completion));
}

// ---------------------------------------------------------------- Viewers

void BoardCalls::board_kanbanViewersWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                               std::optional<qint64> kanbanId, DataCompletion completion) {
  // Here an empty token counts as none.
  if (!given(userId) || token.isEmpty() || !kanbanId) return;
  sendKanbanCall(kHttpGet, kanbanPath(userId, QStringLiteral("/share")), userName, token,
                 QVariantMap{{kKanbanId, *kanbanId}}, std::move(completion));
}

void BoardCalls::board_inviteKanbanViewersWithUserID(const QVariant& userId, const QString& userName,
                                                     const QString& token, std::optional<qint64> kanbanId,
                                                     const QVariantList& viewers, int editAuth,
                                                     DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId) return;
  sendKanbanCall(kHttpPut, kanbanPath(userId, QStringLiteral("/share/invite")), userName, token,
                 QVariantMap{{kKanbanId, *kanbanId}, {kViewers, viewers}, {QStringLiteral("editAuth"), editAuth}},
                 std::move(completion));
}

void BoardCalls::board_kickKanbanViewersWithUserID(const QVariant& userId, const QString& userName,
                                                   const QString& token, std::optional<qint64> kanbanId,
                                                   const QVariantList& viewers, DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId) return;
  sendKanbanCall(kHttpPut, kanbanPath(userId, QStringLiteral("/share/kick")), userName, token,
                 QVariantMap{{kKanbanId, *kanbanId}, {kViewers, viewers}}, std::move(completion));
}

// ---------------------------------------------------------------- Lists

void BoardCalls::board_createBoardWithUserID(const QVariant& userId, const QString& userName,
                                             std::optional<qint64> kanbanId, const QString& token,
                                             std::optional<double> position, const QString& title,
                                             DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId) return;
  QVariantMap params{{kKanbanId, *kanbanId}, {kTitle, title}};
  if (position) params.insert(kPosition, *position);
  sendKanbanCall(kHttpPost, kanbanPath(userId, QStringLiteral("/board")), userName, token, params,
                 std::move(completion));
}

void BoardCalls::board_changeBoardNameWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                                 std::optional<qint64> kanbanId, std::optional<qint64> boardId,
                                                 const QString& title, DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !boardId) return;
  sendKanbanCall(kHttpPut, kanbanPath(userId, QStringLiteral("/board/title")), userName, token,
                 QVariantMap{{kKanbanId, *kanbanId}, {kBoardId, *boardId}, {kTitle, title}}, std::move(completion));
}

void BoardCalls::board_changeBoardPositionWithUserID(const QVariant& userId, const QString& userName,
                                                     const QString& token, std::optional<qint64> kanbanId,
                                                     std::optional<qint64> boardId, std::optional<double> position,
                                                     DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !boardId || !position) return;
  sendKanbanCall(kHttpPut, kanbanPath(userId, QStringLiteral("/board/position")), userName, token,
                 QVariantMap{{kKanbanId, *kanbanId}, {kBoardId, *boardId}, {kPosition, *position}},
                 std::move(completion));
}

void BoardCalls::board_deleteBoardWithUserID(const QVariant& userId, const QString& userName,
                                             std::optional<qint64> kanbanId, const QString& token,
                                             std::optional<qint64> boardId, DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !boardId) return;
  sendKanbanCall(kHttpDelete, kanbanPath(userId, QStringLiteral("/board")), userName, token,
                 QVariantMap{{kKanbanId, *kanbanId}, {kBoardId, *boardId}}, std::move(completion));
}

void BoardCalls::board_sortCardInBoardWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                                 std::optional<qint64> kanbanId, std::optional<qint64> boardId,
                                                 std::optional<int> sortBy, DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !boardId || !sortBy) return;
  sendKanbanCall(kHttpPost, kanbanPath(userId, QStringLiteral("/board/sort")), userName, token,
                 QVariantMap{{kKanbanId, *kanbanId}, {kBoardId, *boardId}, {QStringLiteral("sortBy"), *sortBy}},
                 std::move(completion));
}

void BoardCalls::board_archiveAllCardWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                                std::optional<qint64> kanbanId, qint64 boardId,
                                                DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId) return;
  sendKanbanCall(kHttpPut, kanbanPath(userId, QStringLiteral("/card/archive/all")), userName, token,
                 QVariantMap{{kKanbanId, *kanbanId}, {kBoardId, boardId}}, std::move(completion));
}

void BoardCalls::board_moveAllCardsWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                              qint64 kanbanId, qint64 sourceBoardId, qint64 targetBoardId,
                                              DataCompletion completion) {
  if (!given(userId) || token.isNull()) return;
  sendKanbanCall(kHttpPut, kanbanPath(userId, QStringLiteral("/card/position/all")), userName, token,
                 QVariantMap{{kKanbanId, kanbanId},
                             {QStringLiteral("sourceBoardId"), sourceBoardId},
                             {QStringLiteral("targetBoardId"), targetBoardId}},
                 std::move(completion));
}

// ---------------------------------------------------------------- Labels

void BoardCalls::board_getKanbanTagsWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                               std::optional<qint64> kanbanId, DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId) return;
  sendKanbanCall(kHttpGet, kanbanPath(userId, QStringLiteral("/tag")), userName, token,
                 QVariantMap{{kKanbanId, *kanbanId}}, std::move(completion));
}

void BoardCalls::board_createKanbanTagWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                                 std::optional<qint64> kanbanId, const QString& title, int color,
                                                 DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId) return;
  sendKanbanCall(kHttpPost, kanbanPath(userId, QStringLiteral("/tag")), userName, token,
                 QVariantMap{{kKanbanId, *kanbanId}, {kTitle, title}, {kColor, color}}, std::move(completion));
}

void BoardCalls::board_editKanbanTagWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                               std::optional<qint64> kanbanId, std::optional<qint64> tagId,
                                               const QString& title, int color, DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !tagId) return;
  sendKanbanCall(kHttpPut, kanbanPath(userId, QStringLiteral("/tag")), userName, token,
                 QVariantMap{{kKanbanId, *kanbanId}, {kTitle, title}, {kColor, color}, {kTagId, *tagId}},
                 std::move(completion));
}

void BoardCalls::board_deleteKanbanTagWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                                 std::optional<qint64> kanbanId, std::optional<qint64> tagId,
                                                 DataCompletion completion) {
  if (!given(userId) || token.isNull() || !kanbanId || !tagId) return;
  sendKanbanCall(kHttpDelete, kanbanPath(userId, QStringLiteral("/tag")), userName, token,
                 QVariantMap{{kKanbanId, *kanbanId}, {kTagId, *tagId}}, std::move(completion));
}

}  // namespace api
