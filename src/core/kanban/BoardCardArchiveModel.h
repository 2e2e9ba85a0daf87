#pragma once
// The model of a kanban's archive window: the archived cards, latest archive time first, paged
// from the service by archive time and merged into one list; the search by title; deleting one
// card, all of them or a chosen group; unarchiving a chosen group into a list.
//
// Threads: every operation is called on the GUI thread, which alone reads and changes the state.
// A list reply's card records are built on the model's queue (assignees are looked up in the
// account's database there); the merge and every callback run on the GUI thread.
//
// Where the code lives:
//   BoardCardArchiveModel.cpp      making, the list pages, the merge, the search, the selection
//   BoardCardArchiveModelOps.cpp   deleting and unarchiving
#include <QJsonArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/api/ApiTypes.h"
#include "core/foundation/DNMRBaseModel.h"
#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"
#include "platform/DispatchQueue.h"

class BoardCardArchiveModel : public DNMRBaseModel, public std::enable_shared_from_this<BoardCardArchiveModel> {
  Q_OBJECT

 public:
  using Ptr = std::shared_ptr<BoardCardArchiveModel>;
  using CardList = QList<CardDataPtr>;
  using CardsBlock = std::function<void(const CardList& cards)>;
  using CardBlock = std::function<void(const CardDataPtr& card)>;
  using DoneBlock = std::function<void()>;

  static constexpr const char* kQueueLabel = "DNMR.BoardCardArchiveModel";
  // A reply of this many cards or more is a full page: an older one may follow.
  static constexpr qsizetype kPageSize = 200;

  // A model living on the GUI thread (wherever it is made) and deleted there.
  static Ptr create();
  ~BoardCardArchiveModel() override;

  // ---- state (GUI thread) ----
  // The kanban whose archive is shown; only its kanbanId is used.
  const KanbanDataPtr& kanban() const { return kanban_; }
  void setKanban(const KanbanDataPtr& kanban) { kanban_ = kanban; }
  // The archived cards, latest archive time first; none until the first fetch.
  const std::optional<CardList>& arrCards() const { return arrCards_; }
  // The paging key: the archive time of the list's last card after the latest merge.
  std::optional<qint64> archiveTime() const { return archiveTime_; }
  // The last page that arrived was full.
  bool haveMoreData() const { return haveMoreData_; }
  // A list request is in flight.
  bool loadingActivityData() const { return loadingActivityData_; }
  // Sent as "search" with every list request while set (a null QString: none).
  const QString& searchTitle() const { return searchTitle_; }
  void setSearchTitle(const QString& searchTitle) { searchTitle_ = searchTitle; }
  // The group selection in the order picked, no card twice.
  const CardList& selectedCard() const { return selectedCard_; }

  // ---- callbacks (each may be empty) ----
  void setArchiveCardReceive(CardsBlock block) { archiveCardReceive_ = std::move(block); }
  void setDeleteCardFinish(CardBlock block) { deleteCardFinish_ = std::move(block); }
  void setSelectedCardUpdate(CardsBlock block) { selectedCardUpdate_ = std::move(block); }
  void setDeleteAllCardFinish(DoneBlock block) { deleteAllCardFinish_ = std::move(block); }
  void setMultiCardsUpdate(DoneBlock block) { multiCardsUpdate_ = std::move(block); }

  // ---- the list ----
  // The first page with the current search text; asked while a list request is in flight, it is
  // asked once that one is in, whose page is then dropped as stale. Not sent without a user id, a
  // token or a kanban id.
  void getBaseArchiveCards();
  // The page after archiveTime(); only while haveMoreData() and no list request is in flight.
  void loadMoreArchiveCards();
  // Merges built cards into the list: a card already listed is replaced in place, the others
  // appended; then sorted latest archive time first and published.
  void handleCards(const CardList& cards);
  // Empties the list and its paging key; nobody is told.
  void clearAllArchiveCards();
  void startSearch();
  // Clears the search text, empties the list and fetches the first page.
  void endSearch();

  // ---- changes ----
  void deleteCardWithCard(const CardDataPtr& card);
  void deleteAllArchiveCards();
  void unarchiveSelectedCard(const BoardDataPtr& board);
  void deleteSelectedCard();

  // ---- the selection (callbacks on the caller's thread) ----
  void addSelectedCardData(const CardDataPtr& card);
  void removeSelectedCardData(const CardDataPtr& card);
  void clearAllSelectedCard();

  // The card records of a reply's "data": its objects, in order (the model's queue: database).
  static CardList buildCards(const QJsonArray& data);

 private:
  BoardCardArchiveModel();
  // Asks the first page queued while a list request was in flight; true when it did.
  bool askFirstPageIfQueued();

  struct Credentials {
    qint64 userId = -1;
    QString userName;
    QString token;
  };
  // The signed-in account's values, or none without a user id or token.
  static std::optional<Credentials> credentials();
  void requestPage(std::optional<qint64> archiveTime);
  void applyPage(std::optional<qint64> kanbanId, const CardList& cards);
  // The ids of the selected cards, in selection order.
  QVariantList selectedIds() const;
  // The completion of a group operation: its outcome is applied on the GUI thread.
  api::DataCompletion groupCompletion();

  platform::DispatchQueue::Ptr queue_;
  KanbanDataPtr kanban_;
  std::optional<CardList> arrCards_;
  std::optional<qint64> archiveTime_;
  bool haveMoreData_ = false;
  bool loadingActivityData_ = false;
  bool firstPageAgain_ = false;
  QString searchTitle_;
  CardList selectedCard_;
  CardsBlock archiveCardReceive_;
  CardBlock deleteCardFinish_;
  CardsBlock selectedCardUpdate_;
  DoneBlock deleteAllCardFinish_;
  DoneBlock multiCardsUpdate_;
};
