#pragma once
// The bubble colours of a group's senders, from their stored contact rows, read off the GUI thread:
// the senders asked while rows are built are read together on the read pool, and until they come a
// sender has the default look. A sender without a contact row keeps the default look (0). GUI thread.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class GroupSenderColours {
 public:
  // Colour numbers of the accounts asked for; an account without a stored row answers 0.
  using Read = std::function<QHash<QString, qint64>(const QStringList& accounts)>;
  // The colours that came with one read (account -> number).
  using Arrived = std::function<void(const QHash<QString, qint64>& colours)>;

  explicit GroupSenderColours(Arrived arrived);

  // The sender's colour number; nullopt while it is being read (the read is then on its way).
  std::optional<qint64> colour(const QString& account);
  bool pending() const { return !asked_.isEmpty(); }
  // A sender's contact row now holds `colour` (read off the GUI thread by whoever saw it change).
  void changed(const QString& account, qint64 colour) { known_.insert(account, colour); }

  // The colours of the accounts' contact rows on a connection of the read pool.
  static QHash<QString, qint64> readFromPool(const QStringList& accounts);
  // Tests wrap the read; it runs off the GUI thread either way. An empty read restores the pool's.
  static void setReadForTesting(Read read);

 private:
  void readQueued();
  void came(const QStringList& asked, const QHash<QString, qint64>& colours);

  Arrived arrived_;
  QHash<QString, qint64> known_;
  QSet<QString> asked_;
  QStringList queued_;
  // Stands for this object in the read's answer: expired once it is gone.
  std::shared_ptr<GroupSenderColours*> alive_;
};
