// Files of a card: presigned upload forms, attaching, removing and renaming files.
#include <QVariantMap>

#include "core/api/AccountSysAPI.h"
#include "core/api/ApiUrl.h"
#include "core/api/calls/BoardCalls.h"

namespace api {

void BoardCalls::board_getPresignLinkeWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                                 int linkCount, DataCompletion completion) {
  const QString path = QStringLiteral("/user_service/v3/kanban/presigned/") + url::pathSegment(userId.toString());
  sendKanbanCall(kHttpGet, path, userName, token, QVariantMap{{QStringLiteral("num"), linkCount}},
                 std::move(completion));
}

void BoardCalls::board_putCardFileWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                             qint64 kanbanId, qint64 cardId, const QVariantList& files,
                                             DataCompletion completion) {
  sendKanbanCall(kHttpPost, kanbanPath(userId, QStringLiteral("/card/file")), userName, token,
                 QVariantMap{{kKanbanId, kanbanId}, {kCardId, cardId}, {QStringLiteral("files"), files}},
                 std::move(completion));
}

void BoardCalls::board_deleteCardFileWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                                qint64 kanbanId, qint64 cardId, const QStringList& objectIds,
                                                DataCompletion completion) {
  sendKanbanCall(kHttpPut, kanbanPath(userId, QStringLiteral("/card/delete/files")), userName, token,
                 QVariantMap{{kKanbanId, kanbanId}, {kCardId, cardId}, {QStringLiteral("objectIds"), objectIds}},
                 std::move(completion));
}

void BoardCalls::board_renameCardFileWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                                std::optional<qint64> kanbanId, std::optional<qint64> cardId,
                                                const QString& objectId, const QString& filename,
                                                DataCompletion completion) {
  // The token is only checked: the card service takes the account's JWT.
  if (!given(userId) || token.isNull() || !kanbanId || !cardId) return;
  sendCardServiceCall(kHttpPut, QStringLiteral("/api/v5/kanban/card/file/name"), userName,
                      QVariantMap{{kKanbanId, *kanbanId},
                                  {kCardId, *cardId},
                                  {QStringLiteral("objectId"), objectId},
                                  {QStringLiteral("filename"), filename}},
                      kLogAlways, std::move(completion));
}

}  // namespace api
