#pragma once
// What the checks of a fetched page's rows read, read once for the page instead of once per row:
// the account's auto-delete lifetime and earliest sequence id, the processed sequence ids, and
// which of the page's global ids have a deletion mark, a stored message or album item, or
// reactions waiting for their message.
//
// The sets answer only "there is none" for a global id of the page, and only while they still
// describe the database: the page notes every global id it stores a row under (those are looked
// up with their own query again), and once it handles a row whose writes the sets do not follow
// (anything but a text) they stand down and every later row asks the database itself. Processed
// sequence ids are written by the page's entry alone, so their set is kept exact throughout.
#include <QHash>
#include <QSet>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "core/database/records/ProcessedSequenceId.h"
#include "core/engine/MessageBoxReceiver.h"

class DNMRIMMessageReceiveServicer;
class DeletedChatroom;
namespace database {
class Connection;
}

namespace receiving {

class PageChecks {
 public:
  // Which tables the page's rows go to.
  enum class Form { OneToOne, Group };

  PageChecks(const engine::FetchedPage& page, Form form, QString account);

  // The account's settings, read at the first ask.
  qint64 autoDeleteTime();
  qint64 earliestSequenceId();
  // The account's display name, which a mention names.
  QString displayName();

  // Whether the sequence id is marked processed; marks it (false when the mark was missing and
  // could not be stored). Inside a transaction the new marks wait for writeProcessed(), which
  // stores them in a few statements: the transaction keeps them with their rows. Outside one
  // each is stored at once, after its row, so that a page cut short keeps no row unmarked.
  bool isProcessed(qint64 sequenceId, database::Connection& db);
  bool recordProcessed(qint64 sequenceId, database::Connection& db);
  // Stores the marks that wait; false when they could not be stored (the page is then not kept).
  [[nodiscard]] bool writeProcessed(database::Connection& db);

  // True only when the page's sets show there is no such row; false: ask the database.
  bool noDeletionMark(std::optional<qint64> globalId, database::Connection& db);
  bool noStoredMessage(qint64 globalId, database::Connection& db);
  bool noAlbumItem(qint64 globalId, database::Connection& db);
  bool noReactions(qint64 globalId, database::Connection& db);
  // The clearing of all history and of one conversation or group, by its mark's name; read once
  // each while the sets follow the page. Null when there is none.
  std::shared_ptr<DeletedChatroom> clearHistory(database::Connection& db);
  std::shared_ptr<DeletedChatroom> clearing(const QString& chatroomName, database::Connection& db);

  // The page stored (or removed) rows under the global id.
  void noteWritten(std::optional<qint64> globalId);
  // The page is about to handle a row whose writes the sets do not follow.
  void stopFollowing() {
    following_ = false;
    aheadKeys_.clear();
  }
  bool following() const { return following_; }

  // The key a row decrypted ahead is checked against, by what names it (kind of key, key id, the
  // peer), read once while the page follows; `read` gives it (null: none). A row decrypted the
  // usual way may renew or drop keys: forgetKeys() before it.
  QString aheadKey(const QString& name, const std::function<QString()>& read);
  void forgetKeys() { aheadKeys_.clear(); }

 private:
  struct IdSet {
    bool loaded = false;
    QSet<qint64> ids;
  };
  // rowsOfThePage: the table takes the page's own rows, so an id the page wrote under is asked for
  // again; deletion marks and reactions are written by rows the sets stop following at.
  bool absent(IdSet& set, const char* table, const char* column, qint64 globalId, database::Connection& db,
              bool rowsOfThePage);

  Form form_;
  QString account_;
  QSet<qint64> globalIds_;
  QSet<qint64> pageSequenceIds_;
  bool following_ = true;
  QSet<qint64> written_;
  std::optional<qint64> autoDeleteTime_;
  std::optional<QString> displayName_;
  std::optional<qint64> earliestSequenceId_;
  std::optional<QSet<qint64>> processed_;
  QList<ProcessedSequenceId> unwrittenProcessed_;
  IdSet deletionMarks_;
  IdSet messages_;
  IdSet albumItems_;
  IdSet reactions_;
  std::optional<std::shared_ptr<DeletedChatroom>> clearHistory_;
  QHash<QString, std::shared_ptr<DeletedChatroom>> clearings_;
  QHash<QString, QString> aheadKeys_;
};

// Makes the page's checks the servicer's for the unit of work on this thread, and forgets them
// at the end of the scope.
class PageScope {
 public:
  PageScope(DNMRIMMessageReceiveServicer& servicer, const engine::FetchedPage& page, PageChecks::Form form);
  ~PageScope();
  PageScope(const PageScope&) = delete;
  PageScope& operator=(const PageScope&) = delete;
  PageChecks& checks() { return checks_; }

 private:
  DNMRIMMessageReceiveServicer& servicer_;
  PageChecks checks_;
  PageChecks* previous_;
};

// Where a servicer keeps the checks of the page under way: readable only on the thread that runs
// the page, so another thread never sees a page it is not part of.
class PageSlot {
 public:
  PageChecks* current() const;
  // Returns the checks set before.
  PageChecks* set(PageChecks* checks);

 private:
  std::atomic<std::thread::id> thread_{};
  PageChecks* checks_ = nullptr;
};

}  // namespace receiving
