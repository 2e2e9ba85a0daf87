#pragma once
// The signed-in account's list of every kanban the user can see (my kanbans): the kanbans of the
// user's rooms and those shared with the user. Loaded from the service, each with a display
// title (default titles the service gives are kept in the account's title cache), sorted
// favourites first, then by last activity; tells whether a kanban has unseen activity and adds
// kanbans to the favourites or removes them.
//
// One per signed-in account, held by the account's retained-message servicer.
//
// Threads: service replies are handled on the model's own queue, where the items are built
// (database reads) and the title cache is read and written; the list is published on the GUI
// thread, which alone changes kanbanDatas() and the published items. The queries below that read
// the list answer on the GUI thread only (elsewhere they log and answer NO or "").
//
// Where the code lives:
//   BoardMeModel.cpp        making, loading, publishing, the queries, favourites
//   BoardMeModelTitles.cpp  building one item, the title rule, default titles, the title cache
//   BoardMeModelCellItem.*  the item, its age line and the table of built-in backgrounds
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/foundation/DNMRBaseModel.h"
#include "core/kanban/BoardMeModelCellItem.h"
#include "core/kanban/KanbanTitleCache.h"
#include "platform/DispatchQueue.h"

class BoardMeModel : public DNMRBaseModel, public std::enable_shared_from_this<BoardMeModel> {
  Q_OBJECT

 public:
  using Ptr = std::shared_ptr<BoardMeModel>;
  using ItemList = QList<BoardMeCellItemPtr>;
  using BoardsUpdate = std::function<void(const ItemList& list)>;

  // The queue on which replies are handled and items built.
  static constexpr const char* kQueueLabel = "DNMR.BoardMeModel";

  // The model of an account, living on the GUI thread (wherever it is made) and deleted there.
  static Ptr create(const QString& accountName);
  ~BoardMeModel() override;

  const QString& accountName() const { return accountName_; }

  // ---- the list (GUI thread) ----
  // The current sorted list; none until the first load is published; replaced whole each time.
  const std::optional<ItemList>& kanbanDatas() const { return kanbanDatas_; }
  // Called on the GUI thread with the list after every publish; one callback at a time. Each
  // publish also posts "D_BoardMeModel_LIST_PUBLISHED" with the account name, for a page that
  // has no model yet.
  void setBoardsUpdate(BoardsUpdate update);
  // Some kanban of the list has activity the user has not seen.
  bool haveNewActivityKanban() const;
  // A kanban of that room has unseen activity; NO for a null room id.
  bool haveNewActivityKanbanByRoomID(const QString& roomId) const;
  // The display title of the first kanban with that id; "" when none (or no id).
  QString getKanbanTitle(std::optional<qint64> kanbanId) const;

  // ---- loading (any thread) ----
  // Starts a load of the list unless one is in flight; the result is published later. Nothing is
  // sent (and nothing stays in flight) without the signed-in account's user id and token, or once
  // the account is no longer the signed-in one.
  void getMyBoardsFromServer();
  // A list request is in flight.
  bool gettingData() const { return gettingData_.load(); }

  // ---- favourites (GUI thread) ----
  // Asks the service, then marks the item, sorts and publishes the list and reloads it. The
  // loading callback brackets the request; a failure goes to the error callback. Nothing for no
  // id, nor without the signed-in account's user id and token.
  void addKanbanToFavorite(std::optional<qint64> kanbanId);
  void deleteKanbanFromFavorite(std::optional<qint64> kanbanId);

  // ---- steps of a load (the model's queue; public for tests) ----
  // Builds the items of a list reply, asks default titles for those that need them, sorts the
  // items and publishes them.
  void handleDataArray(const QJsonArray& array);
  // One kanban object to one item; null when the kanban is left out (no title and no room id).
  // Reads the account's database.
  BoardMeCellItemPtr createCellItem(const QJsonObject& object);
  // Favourites first, then the most recent activity first; equal items keep their order.
  static ItemList sortKanbanList(const ItemList& list);

 private:
  explicit BoardMeModel(QString accountName);

  // The signed-in account's values, or none when it is not this model's account or lacks either.
  struct Credentials {
    qint64 userId = -1;
    QString userName;
    QString token;
  };
  std::optional<Credentials> credentials() const;

  // The title of a kanban without one, from its room; none drops the kanban.
  std::optional<QString> resolveRoomTitle(const KanbanData& kanban, bool& checkName);
  // The cached title of the room, or the default title; both may mark the item for checking.
  QString cachedTitle(const QString& roomId, bool& checkName);
  void getKanbanTitleFromRoomIDS(const QStringList& roomIds);
  void handleDefaultTitles(const QJsonArray& titles);
  void titleCacheUpdateDone();
  void applyTitles(const kanban::TitleCache& cache);
  void notifyBoardsUpdate(const ItemList& list);
  void publish(const ItemList& list);
  void setFavorite(std::optional<qint64> kanbanId, bool favorite);
  // The title cache, read from disk on first use (model's queue only).
  kanban::TitleCache& titleCache();

  const QString accountName_;
  platform::DispatchQueue::Ptr queue_;
  std::atomic<bool> gettingData_{false};
  // A reload asked while one is on its way: that one's list may be stale when it lands (a
  // favourite changed since it was asked), so the list is asked again once it is shown.
  std::mutex loadMutex_;
  bool askAgain_ = false;
  // Model's queue only.
  std::optional<kanban::TitleCache> titleCache_;
  // GUI thread only.
  std::optional<ItemList> kanbanDatas_;
  BoardsUpdate boardsUpdate_;
};
