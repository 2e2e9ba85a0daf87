#pragma once
// The model behind one card window: the card's kanban and detail, its activity list, the
// operations that change the card on the service, creation and editing with attachments, the
// checklist and forwarding. Service replies arrive on a background queue; results, callbacks and
// error texts reach the window on the GUI thread, and the model's state is changed only there.
//
// Where the code lives: state and loading in BoardCardModel.cpp; the operations and the activity
// list in BoardCardModelOps.cpp; creation and editing, attachments, the checklist and forwarding
// in the files named after them.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/foundation/DNMRBaseModel.h"
#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"

class BoardActivityLog;
using BoardActivityLogPtr = std::shared_ptr<BoardActivityLog>;

class BoardCardModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  explicit BoardCardModel(QObject* parent = nullptr);
  ~BoardCardModel() override;

  // ---------------------------------------------------------------- State and loading
  // Callbacks, each skipped when empty; all run on the GUI thread.
  std::function<void(const KanbanDataPtr&)> updateKanbanData;                      // the kanban was loaded
  std::function<void(const CardDataPtr&, bool scrollToComment)> updateCardDetail;  // detail prepared
  std::function<void(const QList<BoardActivityLogPtr>&)> updateLog;                // the activity list changed
  std::function<void()> cardNotFound;                                              // the service has no such card
  std::function<void(bool)> creatingCard;                                          // card creation runs

  // State, read and written on the GUI thread only.
  bool loadingData = false;               // a checklist request runs; the kanban-info request waits it out
  bool haveMoreData = false;              // older activity entries can be loaded
  bool loadingActivityData = false;       // an activity request runs
  KanbanDataPtr kanban;                   // the kanban of the card's room; null until loaded or given
  CardDataPtr card;                       // the card shown; null before the first load
  QList<BoardActivityLogPtr> dataSource;  // the card's activity entries, newest first

  // Stores the card; a record other than the one held (identity, not cardId) empties dataSource.
  void setCard(const CardDataPtr& newCard);
  // Loads the kanban of a chat room; the result through updateKanbanData. Skipped while
  // loadingData is true.
  void getKanbanInfoWithRoomId(const QString& roomId);
  // Fills the kanban's displayTitle and mentionUsers (database and file reads: off the GUI thread).
  static void getKanbanDisplayTitle(KanbanData& kanban);
  // Loads one card; the result through updateCardDetail, or cardNotFound. The room id is not sent:
  // the card's room is the kanban's.
  void getCardDetailWithKanbanId(std::optional<qint64> kanbanId, std::optional<qint64> cardId, const QString& roomId,
                                 bool scrollToComment);
  // The members offered in the assignee chooser (database reads on the caller's thread).
  QList<ContactPtr> getMemberArrayByRoomID(const QString& roomId) const;
  // The "userId" of each delegate entry, in order; entries without one are skipped.
  static QList<qint64> getUserIDArrayFromDelegates(const QJsonArray& delegates);
  // The user id of each contact, in order; no list gives no result.
  static std::optional<QList<qint64>> getUserIDArrayFromDelegatesContact(
      const std::optional<QList<ContactPtr>>& contacts);

  // ---------------------------------------------------------------- Operations and activity
  // Called once on the GUI thread when a request has ended; message is empty on success.
  using OperationCompletion = std::function<void(bool success, const QString& message)>;

  // Each sends one request for the current card; a call without its ids (or without a signed-in
  // account) sends nothing and does not call the completion.
  void doArchiveCardCompletion(OperationCompletion completion);
  void doUnarchiveCardCompletion(OperationCompletion completion);
  void doDeleteCardCompletion(OperationCompletion completion);
  // The comment is sent as typed; an empty text sends nothing.
  void doReplyCardWithPayload(const QString& payload, OperationCompletion completion);
  void doDeleteCardReplyWithId(std::optional<qint64> replyId, OperationCompletion completion);
  // Moves the card to the end of another list.
  void doChangeCardBoardTo(std::optional<qint64> boardId, OperationCompletion completion);
  // The first page of the card's activity, and the page older than the last entry held.
  void getBaseLog();
  void loadMoreLog();
  // Merges log objects into dataSource (author contacts are resolved off the GUI thread; the list
  // is stored and updateLog called on it).
  void handleLogs(const QJsonArray& logs);

  // ---------------------------------------------------------------- Creation and editing

  // ---------------------------------------------------------------- Attachments

  // ---------------------------------------------------------------- Checklist and forwarding

 private:
  // ---------------------------------------------------------------- State and loading (private)
  // What the detail takes from the kanban, copied on the GUI thread when the request is sent: the
  // kanban's record may change there while the reply is prepared.
  struct KanbanLists {
    QString roomId;
    QList<std::pair<qint64, QString>> titles;  // list id and title, in the kanban's order
  };
  // Builds the card of a detail reply with its contacts, its list title and room (database waits:
  // off the GUI thread).
  static CardDataPtr handleData(const QJsonObject& data, const std::optional<KanbanLists>& lists);
  // Stores a prepared card on the GUI thread. The activity list survives when it was filled by a
  // request sent after this detail request, for the same card.
  void publishCard(const CardDataPtr& prepared, bool scrollToComment, quint64 detailEpoch);

  quint64 detailEpoch_ = 0;      // counts the detail requests sent
  quint64 dataSourceEpoch_ = 0;  // detailEpoch_ when the request behind dataSource's entries was sent

  // ---------------------------------------------------------------- Operations (private)
  // Sends one activity page for the current card.
  void requestLog(std::optional<qint64> queryLogId);
  // Builds entries from log objects with their authors' contacts (database waits: off the GUI thread).
  static QList<BoardActivityLogPtr> buildLogs(const QJsonArray& logs);
  // Merges built entries into dataSource on the GUI thread, when they belong to the card held.
  void mergeLogs(const QList<BoardActivityLogPtr>& entries, std::optional<qint64> cardId, quint64 epoch);

  quint64 logEpochSent_ = 0;  // detailEpoch_ when the last activity request was sent

  // ---------------------------------------------------------------- Creation, attachments, checklist (private)
};
