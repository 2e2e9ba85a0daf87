#pragma once
// Kanban board, list and card calls. Operations of AccountSysAPI (which inherits this class).
//
// Every chat room has one kanban: a board of lists (the service calls a list a "board") that hold
// cards. Common form of the calls, unless a declaration says otherwise:
// - the path lies under "/message/v2/kanban/<user id>/"; the user id is only ever part of the path;
// - `userName` names the account whose web socket may carry the call (it is not sent);
// - `token` is the login token: "Authorization" = Bearer Base64(token), none for an empty token;
// - GET and DELETE parameters travel in the query string, POST and PUT parameters as a JSON body;
// - the call goes through the account's web socket when that is usable, else over HTTPS;
// - the completion receives (data, response, error) unchanged, once, on a background queue, and
//   may be empty.
// Arguments the service needs for a call ("needs" below) are nullable: an absent user id (an
// invalid or null QVariant), token (a null QString), id (std::nullopt) or text (a null QString)
// makes the call send nothing and never call its completion. Optional arguments (std::nullopt,
// a null QString, an invalid QVariant) are left out of the request. Arguments that are always
// sent but not needed are plain values, so a caller cannot leave them out.
//
// Where the code lives: kanbans, viewers, lists, labels and the common call form in
// BoardCallsKanbans.cpp; cards in BoardCallsCards.cpp; card files in BoardCallsFiles.cpp.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "core/api/ApiTypes.h"

namespace api {

class BoardCalls {
 public:
  // The shared gateway (AccountSysAPI::instance()) as these calls alone: callers of no other area
  // need not include the gateway.
  static BoardCalls& instance();

  // ---------------------------------------------------------------- Kanbans
  // POST ".../start" {"roomId"}: opens the kanban of a chat room. Needs user id, token, room id.
  void board_createKanbanWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                    const QString& roomID, DataCompletion completion);
  // GET ".../info" ?roomId: the kanban of a chat room. Needs user id, token, room id.
  void board_getKanbanInfoWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                     const QString& roomId, DataCompletion completion);
  // GET ".../all": every kanban of the account. Needs user id, token.
  void board_getAllKanbanInfoWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                        DataCompletion completion);
  // GET ".../all/simple": every kanban of the account in short form. Needs user id, token.
  void board_simpleGetAllKanban(const QVariant& userId, const QString& userName, const QString& token,
                                DataCompletion completion);
  // POST ".../default/title" {"roomIds"}: default kanban titles of rooms. Needs user id, token, room ids.
  void board_getKanbanDefaultNameWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                            const std::optional<QStringList>& roomIds, DataCompletion completion);
  // PUT ".../info" {"kanbanId", "title"?, "background"?, "coverObject"?}: renames the kanban or sets
  // its background colour or cover picture. Needs user id, token, kanban id.
  void board_changeKanbanWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                    std::optional<qint64> kanbanId, const QString& title,
                                    std::optional<int> colorNumber, const QString& coverObject,
                                    DataCompletion completion);
  // POST ".../read" {"kanbanId", "readType"}: 0 the kanban was seen, 1 its activity log. Needs all.
  void board_setKanbanReadWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                     std::optional<qint64> kanbanId, std::optional<int> readType,
                                     DataCompletion completion);
  // POST ".../favorite" {"kanbanId"}. Needs user id, token.
  void board_addKanbanToFavoriteWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                           qint64 kanbanId, DataCompletion completion);
  // DELETE ".../favorite" ?kanbanId. Needs user id, token.
  void board_deleteKanbanFromFavoriteWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                                qint64 kanbanId, DataCompletion completion);
  // GET ".../log" ?kanbanId&queryLogId?: one page of the activity log, the next one asked with the
  // id of the last entry shown. Needs user id, token, kanban id.
  void board_getKanbanLogWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                    std::optional<qint64> kanbanId, std::optional<qint64> queryLogid,
                                    DataCompletion completion);
  // GET ".../kanban/calendar" ?kanbanId: the cards of one kanban that have a due time. Needs all.
  void board_getKanbanDuedateCardsWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                             std::optional<qint64> kanbanId, DataCompletion completion);
  // GET ".../calendar": cards with a due time across the account's kanbans. Needs user id, token.
  void board_getDuedateCardsWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                       DataCompletion completion);

  // ---------------------------------------------------------------- Viewers
  // GET ".../share" ?kanbanId. Needs user id, kanban id and a non-empty token.
  void board_kanbanViewersWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                     std::optional<qint64> kanbanId, DataCompletion completion);
  // PUT ".../share/invite" {"kanbanId", "viewers" (user ids), "editAuth"}. Needs user id, token, kanban id.
  void board_inviteKanbanViewersWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                           std::optional<qint64> kanbanId, const QVariantList& viewers, int editAuth,
                                           DataCompletion completion);
  // PUT ".../share/kick" {"kanbanId", "viewers"}. Needs user id, token, kanban id.
  void board_kickKanbanViewersWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                         std::optional<qint64> kanbanId, const QVariantList& viewers,
                                         DataCompletion completion);

  // ---------------------------------------------------------------- Lists
  // POST ".../board" {"kanbanId", "title", "position"?}. The kanban id comes before the token.
  // Needs user id, token, kanban id.
  void board_createBoardWithUserID(const QVariant& userId, const QString& userName, std::optional<qint64> kanbanId,
                                   const QString& token, std::optional<double> position, const QString& title,
                                   DataCompletion completion);
  // PUT ".../board/title" {"kanbanId", "boardId", "title"}. Needs user id, token, kanban id, list id.
  void board_changeBoardNameWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                       std::optional<qint64> kanbanId, std::optional<qint64> boardId,
                                       const QString& title, DataCompletion completion);
  // PUT ".../board/position" {"kanbanId", "boardId", "position"}. Needs all.
  void board_changeBoardPositionWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                           std::optional<qint64> kanbanId, std::optional<qint64> boardId,
                                           std::optional<double> position, DataCompletion completion);
  // DELETE ".../board" ?kanbanId&boardId. The kanban id comes before the token. Needs all.
  void board_deleteBoardWithUserID(const QVariant& userId, const QString& userName, std::optional<qint64> kanbanId,
                                   const QString& token, std::optional<qint64> boardId, DataCompletion completion);
  // POST ".../board/sort" {"kanbanId", "boardId", "sortBy"}: 1 created old to new, 2 new to old,
  // 3 due old to new, 4 due new to old. Needs all.
  void board_sortCardInBoardWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                       std::optional<qint64> kanbanId, std::optional<qint64> boardId,
                                       std::optional<int> sortBy, DataCompletion completion);
  // PUT ".../card/archive/all" {"kanbanId", "boardId"}: archives every card of the list.
  // Needs user id, token, kanban id.
  void board_archiveAllCardWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                      std::optional<qint64> kanbanId, qint64 boardId, DataCompletion completion);
  // PUT ".../card/position/all" {"kanbanId", "sourceBoardId", "targetBoardId"}: moves every card of
  // one list to another. Needs user id, token.
  void board_moveAllCardsWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                    qint64 kanbanId, qint64 sourceBoardId, qint64 targetBoardId,
                                    DataCompletion completion);

  // ---------------------------------------------------------------- Labels
  // GET ".../tag" ?kanbanId. Needs user id, token, kanban id.
  void board_getKanbanTagsWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                     std::optional<qint64> kanbanId, DataCompletion completion);
  // POST ".../tag" {"kanbanId", "title", "color"}. Needs user id, token, kanban id.
  void board_createKanbanTagWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                       std::optional<qint64> kanbanId, const QString& title, int color,
                                       DataCompletion completion);
  // PUT ".../tag" {"kanbanId", "title", "color", "tagId"}. Needs user id, token, kanban id, label id.
  void board_editKanbanTagWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                     std::optional<qint64> kanbanId, std::optional<qint64> tagId, const QString& title,
                                     int color, DataCompletion completion);
  // DELETE ".../tag" ?kanbanId&tagId. Needs all.
  void board_deleteKanbanTagWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                       std::optional<qint64> kanbanId, std::optional<qint64> tagId,
                                       DataCompletion completion);

  // ---------------------------------------------------------------- Cards
  // POST "/api/v5/kanban/card/list" on the newer card service: one page of a list's cards.
  // Signed headers for `userName` with Bearer the account's stored JWT (only "Bearer " when none);
  // always HTTPS; the reply is logged unless it is a success. The user id, kanban id and list id
  // must each be a number (anything else counts as absent); the user id is not sent.
  // "afterPosition" defaults to "0"; "filterTitle" is the first title; empty filter lists are left
  // out; "filterMode" ("AND"/"OR", a null text for none) goes only with at least one filter.
  void board_getCardListWithUserID(const QVariant& userId, const QString& userName, const QVariant& kanbanId,
                                   const QVariant& boardId, const QString& afterPosition, const QStringList& titles,
                                   const QVariantList& tagIds, const QVariantList& delegaters,
                                   const QString& filterMode, DataCompletion completion);
  // GET ".../card/detail" ?kanbanId&cardId. Needs all.
  void board_getCardDetailWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                     std::optional<qint64> kanbanId, std::optional<qint64> cardId,
                                     DataCompletion completion);
  // The arguments of a new card by name; a field left out is absent (or 0, or empty).
  struct CardCreateFields {
    QVariant userId;
    QString userName, token;
    qint64 kanbanId = 0, boardId = 0;
    QString title;
    std::optional<int> colorNumber;
    QString payload;
    std::optional<double> position, expire;
    std::optional<QVariantList> delegates;
    QVariantList files, tagIds;
    QString coverObject;
    std::optional<QStringList> checklist;
    QVariant needCalendarMessage;
  };
  // POST ".../card": a new card. "color" defaults to 0, "payload" (the encrypted description) to
  // "", "expire" (due time, milliseconds since 1970) to 0; "position", "delegates", "coverObject",
  // "checklistItemTitles" (= `checklist`) and "needCalendarMessage" go only when given, "files"
  // and "tagIds" only when non-empty. Needs user id, token.
  void board_createCardWithUserID(const CardCreateFields& fields, DataCompletion completion);
  void board_createCardWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                  qint64 kanbanId, qint64 boardId, const QString& title, std::optional<int> colorNumber,
                                  const QString& payload, std::optional<double> position, std::optional<double> expire,
                                  const std::optional<QVariantList>& delegates, const QVariantList& files,
                                  const QVariantList& tagIds, const QString& coverObject,
                                  const std::optional<QStringList>& checklist, const QVariant& needCalendarMessage,
                                  DataCompletion completion);
  // The arguments of a card edit by name; a field left out is absent (or 0, or empty).
  struct CardEditFields {
    QVariant userId;
    QString userName, token;
    qint64 kanbanId = 0;
    std::optional<qint64> boardId;
    qint64 cardId = 0;
    QString title;
    std::optional<int> colorNumber;
    QString payload;
    std::optional<double> expire;
    QVariantList addDelegates, removeDelegates;
    std::optional<QVariantList> tagIds;
    QString coverObject;
    QVariant needCalendarMessage;
  };
  // PUT ".../card/edit": only the given fields change. "delegatesAdd"/"delegatesRemove" go when
  // non-empty; "tagIds" goes as the list when it has entries and as "" for an empty list (which
  // clears the labels). Needs user id, token.
  void board_editCardWithUserID(const CardEditFields& fields, DataCompletion completion);
  void board_editCardWithUserID(const QVariant& userId, const QString& userName, const QString& token, qint64 kanbanId,
                                std::optional<qint64> boardId, qint64 cardId, const QString& title,
                                std::optional<int> colorNumber, const QString& payload, std::optional<double> expire,
                                const QVariantList& addDelegates, const QVariantList& removeDelegates,
                                const std::optional<QVariantList>& tagIds, const QString& coverObject,
                                const QVariant& needCalendarMessage, DataCompletion completion);
  // DELETE ".../card" ?kanbanId&cardId. Needs all.
  void board_deleteCardWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                  std::optional<qint64> kanbanId, std::optional<qint64> cardId,
                                  DataCompletion completion);
  // PUT ".../card/position" {"kanbanId", "cardId", "position", "boardId"? (the list it moves to)}.
  // Needs user id, token, kanban id, card id.
  void board_changeCardPositionWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                          std::optional<qint64> kanbanId, std::optional<qint64> boardId,
                                          std::optional<qint64> cardId, double position, DataCompletion completion);
  // PUT ".../card/position/batch" {"kanbanId", "cardId" (the ids), "boardId" (target)}. Needs user id, token.
  void board_moveMultiCardsWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                      qint64 kanbanId, qint64 boardId, const QVariantList& cardIds,
                                      DataCompletion completion);
  // PUT ".../delete/cards" {"kanbanId", "cardId" (the ids)}. Needs user id, token.
  void board_deleteMultiCardsWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                        qint64 kanbanId, const QVariantList& cardIds, DataCompletion completion);

  // ---------------------------------------------------------------- Archive
  // PUT ".../card/archive" {"kanbanId", "cardId"}: archives one card. Needs all.
  void board_archiveCardViewersWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                          std::optional<qint64> kanbanId, std::optional<qint64> cardId,
                                          DataCompletion completion);
  // PUT ".../card/unarchive" {"kanbanId", "cardId"}: restores one card. Needs all.
  void board_unArchiveCardViewersWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                            std::optional<qint64> kanbanId, std::optional<qint64> cardId,
                                            DataCompletion completion);
  // PUT ".../card/unarchive" {"kanbanId", "cardId" (the ids), "boardId"? (the list they return to)}.
  // Needs user id, token, kanban id, card ids.
  void board_unArchiveCardsWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                      std::optional<qint64> kanbanId, const std::optional<QVariantList>& cardIds,
                                      std::optional<qint64> boardId, DataCompletion completion);
  // GET ".../archive" ?kanbanId&archiveTime?&search?: one page of archived cards, the next one asked
  // with the archive time of the last card shown. Needs user id, token, kanban id.
  void board_getKanbanArchiveCardsWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                             std::optional<qint64> kanbanId, std::optional<qint64> archiveTime,
                                             const QString& searchTitle, DataCompletion completion);
  // DELETE ".../card/allarchive" ?kanbanId. Needs user id, token.
  void board_deleteAllArchiveCardsWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                             qint64 kanbanId, DataCompletion completion);

  // ---------------------------------------------------------------- Comments and card log
  // POST ".../card/reply" {"kanbanId", "cardId", "payload" (the comment as typed)}.
  // Needs user id, token, kanban id, card id.
  void board_createCardReplyWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                       std::optional<qint64> kanbanId, std::optional<qint64> cardId,
                                       const QString& payload, DataCompletion completion);
  // DELETE ".../card/reply" ?kanbanId&replyId. Needs all.
  void board_deleteCardReplyWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                       std::optional<qint64> kanbanId, std::optional<qint64> replyId,
                                       DataCompletion completion);
  // GET ".../card/log" ?kanbanId&cardId&queryLogId?. Needs user id, token, kanban id, card id.
  void board_getCardLogWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                  std::optional<qint64> kanbanId, std::optional<qint64> cardId,
                                  std::optional<qint64> queryLogid, DataCompletion completion);

  // ---------------------------------------------------------------- Checklist
  // POST ".../card/checklist/item" {"kanbanId", "cardId", "title"}. Needs all.
  void board_createTodoForCardWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                         std::optional<qint64> kanbanId, std::optional<qint64> cardId,
                                         const QString& title, DataCompletion completion);
  // PUT ".../card/checklist/item" {"kanbanId", "cardId", "itemId"} with exactly one change: the
  // title when given, else the done flag ("checked" 1 or 0) when given, else the position.
  // Needs user id, token, kanban id, card id, item id.
  void board_editTodoWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                std::optional<qint64> kanbanId, std::optional<qint64> cardId,
                                std::optional<qint64> ItemID, const QString& title, std::optional<int> checked,
                                std::optional<double> position, DataCompletion completion);
  // DELETE ".../card/checklist/item" ?kanbanId&cardId&itemId. Needs all.
  void board_deleteTodoWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                  std::optional<qint64> kanbanId, std::optional<qint64> cardId,
                                  std::optional<qint64> ItemID, DataCompletion completion);

  // ---------------------------------------------------------------- Copy and share
  // The arguments of a card copy by name; a field left out is absent (or 0).
  struct CardCopyFields {
    QVariant userId;
    QString userName, token;
    std::optional<qint64> sourceKanbanId;
    qint64 targetKanbanId = 0;
    std::optional<qint64> sourceCardId;
    qint64 targetBoardId = 0;
    std::optional<int> copyFile, copyTag, copyExpire, copyDelegate, copyReply, copyCheckList;
    QString payload;
  };
  // POST ".../card/copy": copies a card into another kanban. Each copy flag (0 or 1) defaults to 1;
  // "payload" (the description re-encrypted for the target room) goes only when given.
  // Needs user id, token, source kanban id, source card id.
  void board_copyCardsWithUserID(const CardCopyFields& fields, DataCompletion completion);
  void board_copyCardsWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                 std::optional<qint64> sourceKanbanId, qint64 targetKanbanId,
                                 std::optional<qint64> sourceCardId, qint64 targetBoardId, std::optional<int> copyFile,
                                 std::optional<int> copyTag, std::optional<int> copyExpire,
                                 std::optional<int> copyDelegate, std::optional<int> copyReply,
                                 std::optional<int> copyCheckList, const QString& payload, DataCompletion completion);
  // POST ".../card/share" {"kanbanId", "cardId", "topic" (the chats' message topics), "kanbanTitle"}:
  // the service posts the card into each chat. Needs user id, token.
  void board_shareCardWithUserID(const QVariant& userId, const QString& userName, const QString& token, qint64 kanbanId,
                                 qint64 cardId, const QStringList& topics, const QString& kanbanTitle,
                                 DataCompletion completion);

  // ---------------------------------------------------------------- Files
  // GET "/user_service/v3/kanban/presigned/<user id>" ?num: presigned upload forms for kanban
  // files. Always sent.
  void board_getPresignLinkeWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                       int linkCount, DataCompletion completion);
  // POST ".../card/file" {"kanbanId", "cardId", "files" ([{"objectId", "filename", "size"}])}:
  // attaches uploaded files. Always sent.
  void board_putCardFileWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                   qint64 kanbanId, qint64 cardId, const QVariantList& files,
                                   DataCompletion completion);
  // PUT ".../card/delete/files" {"kanbanId", "cardId", "objectIds"}: removes files. Always sent.
  void board_deleteCardFileWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                      qint64 kanbanId, qint64 cardId, const QStringList& objectIds,
                                      DataCompletion completion);
  // PUT "/api/v5/kanban/card/file/name" {"kanbanId", "cardId", "objectId", "filename"} on the newer
  // card service: signed headers with the account's JWT, always HTTPS; the token is not sent.
  // Needs user id, token, kanban id, card id.
  void board_renameCardFileWithUserID(const QVariant& userId, const QString& userName, const QString& token,
                                      std::optional<qint64> kanbanId, std::optional<qint64> cardId,
                                      const QString& objectId, const QString& filename, DataCompletion completion);

 private:
  // Present: neither invalid nor null.
  static bool given(const QVariant& value);
  // A number of any kind (a text holding digits is not one).
  static bool isNumber(const QVariant& value);
  // "/message/v2/kanban/<user id><tail>" with the user id as one encoded path segment.
  static QString kanbanPath(const QVariant& userId, const QString& tail);
  // The common form: token headers, JSON, logged, through the account's web socket when usable.
  // `params` is a QVariantMap, or an invalid QVariant for none.
  static void sendKanbanCall(int method, const QString& path, const QString& userName, const QString& token,
                             const QVariant& params, DataCompletion completion);
  // The newer card service: signed headers for the account with Bearer its JWT, always HTTPS.
  static void sendCardServiceCall(int method, const QString& path, const QString& userName, const QVariantMap& params,
                                  int logCondition, DataCompletion completion);
  // {"kanbanId", "cardId"}: a card, or with a list of ids several cards, of a kanban.
  static QVariantMap kanbanCard(qint64 kanbanId, const QVariant& cardId);

  // JSON keys shared by the kanban calls.
  static inline const QString kKanbanId = QStringLiteral("kanbanId");
  static inline const QString kBoardId = QStringLiteral("boardId");
  static inline const QString kCardId = QStringLiteral("cardId");
  static inline const QString kTitle = QStringLiteral("title");
  static inline const QString kColor = QStringLiteral("color");
  static inline const QString kPosition = QStringLiteral("position");
};

}  // namespace api
