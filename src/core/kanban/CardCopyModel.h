#pragma once
// The model of the card copy window: the kanbans the user can copy a card into, each named (its
// own title, else from its room, else the default title the service proposes, kept in the
// account's title cache), and the copy request, which re-encrypts the description for the target
// kanban's room when the copy leaves the card's own kanban.
//
// Threads: the operations are called on the GUI thread. Replies are handled on the model's queue,
// where the kanban records are built (database reads) and the title cache is read and written;
// the list is published on the GUI thread, which alone replaces kanbanList() and changes the
// display titles of published kanbans (new default titles are applied there too). The copy
// completion and the loading and error callbacks run on the GUI thread.
//
// Where the code lives:
//   CardCopyModel.cpp        making, the kanban list, publishing, the title rule and the cache
//   CardCopyModelCopy.cpp    the copy request and its description
#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/foundation/DNMRBaseModel.h"
#include "core/kanban/CardData.h"
#include "core/kanban/KanbanData.h"
#include "core/kanban/KanbanTitleCache.h"
#include "platform/DispatchQueue.h"

class CardCopyModel : public DNMRBaseModel, public std::enable_shared_from_this<CardCopyModel> {
  Q_OBJECT

 public:
  using Ptr = std::shared_ptr<CardCopyModel>;
  using KanbanList = QList<KanbanDataPtr>;
  using KanbanListUpdate = std::function<void(const KanbanList& list)>;
  using CopyCompletion = std::function<void(bool copied)>;

  // The queue on which replies are handled and records built.
  static constexpr const char* kQueueLabel = "DNMR.CardCopyModel";
  // Shown when a copy into another room is refused because the description cannot be carried.
  static constexpr const char* kUnreadableDescriptionKey =
      "The card's description could not be decrypted, so the card was not copied.";
  static constexpr const char* kNoTargetRoomKey = "The card cannot be copied into this kanban.";

  // A model living on the GUI thread (wherever it is made) and deleted there.
  static Ptr create();
  ~CardCopyModel() override;

  // The signed-in account, set by the window when it makes the model.
  QString userName() const;
  void setUserName(const QString& userName);
  QString token() const;
  void setToken(const QString& token);
  std::optional<qint64> user_id() const;
  void setUser_id(std::optional<qint64> userId);

  // ---- the list (GUI thread) ----
  // The kanbans in the service's order, each with its display title; empty until a fetch is
  // published.
  const KanbanList& kanbanList() const { return kanbanList_; }
  // Called on the GUI thread with a copy of the list whenever it or a display title changed.
  void setKanbanListUpdate(KanbanListUpdate update);
  // A kanban list request is in flight.
  bool gettingData() const { return gettingData_.load(); }

  // Fetches the kanban list unless a fetch is in flight. Nothing is sent (and nothing stays in
  // flight) without a user id and token, or while another account is signed in.
  void getKanbanList();

  // Copies `card` (in the kanban `oriKanbanId`) into the list `targetBoardId` of `targetKanban`
  // with the parts chosen. `completion` runs with true on the GUI thread once the service made the
  // copy; a failure goes to the error callback instead. Into another kanban the description is
  // encrypted anew for the target room; a description that cannot be decrypted, or a target
  // without a room, refuses the copy with a message (nothing is sent).
  void doCopyCard(const CardDataPtr& card, std::optional<qint64> oriKanbanId, const KanbanDataPtr& targetKanban,
                  std::optional<qint64> targetBoardId, bool copyFile, bool copyTag, bool copyExpire, bool copyReply,
                  bool copyCheckList, bool copyDelegate, CopyCompletion completion);

  // ---- the steps of a fetch (the model's queue; public for tests) ----
  // Builds and names the kanbans of a list reply, asks default titles for the unnamed ones and
  // publishes the list.
  void handleDataArray(const QJsonArray& array);
  // Sets the kanban's displayTitle; answers whether it is the default title. Reads the account's
  // database and the title cache.
  bool getKanbanDisplayTitle(KanbanData& kanban);

  // ---- the description cipher for a target room (any thread) ----
  QString encodePayload(const QString& text, const QString& roomId) const;
  QString createHashContentKey(const QString& accountName, const QString& roomId) const;
  static QString getKeyWithRoomID(const QString& roomId);

 private:
  CardCopyModel();

  struct Credentials {
    qint64 userId = -1;
    QString userName;
    QString token;
  };
  // The model's account values, or none when one is missing or another account is signed in
  // (whose database the records would read).
  std::optional<Credentials> credentials() const;

  void getKanbanTitleFromRoomIDS(const QStringList& roomIds);
  void handleDefaultTitles(const QJsonArray& titles);
  void titleCacheUpdateDone();
  void publish(const KanbanList& list, const QList<bool>& defaultTitled);
  void applyTitles(const kanban::TitleCache& cache);
  void notifyListUpdate();
  // The title cache, read from disk on first use (model's queue only).
  kanban::TitleCache& titleCache();
  kanban::TitleCache getCacheFromDisk() const;
  // The copy request, sent from the model's queue with the payload worked out there.
  struct CopyRequest {
    std::optional<qint64> cardId;
    qint64 oriKanbanId = 0;
    qint64 targetKanbanId = 0;
    qint64 targetBoardId = 0;
    bool copyFile = true, copyTag = true, copyExpire = true, copyReply = true, copyCheckList = true,
         copyDelegate = true;
    QString payload;  // null: none sent
  };
  void sendCopy(const Credentials& account, const CopyRequest& request, CopyCompletion completion);

  platform::DispatchQueue::Ptr queue_;
  std::atomic<bool> gettingData_{false};
  mutable std::mutex accountMutex_;
  QString userName_;
  QString token_;
  std::optional<qint64> userId_;
  // Model's queue only.
  std::optional<kanban::TitleCache> titleCache_;
  // GUI thread only: the list and, per kanban, whether it shows the default title.
  KanbanList kanbanList_;
  QList<bool> defaultTitled_;
  KanbanListUpdate kanbanListUpdate_;
};
