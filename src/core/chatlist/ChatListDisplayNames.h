#pragma once
// The names the rows of the chat list (and of its edit window) show for account names: the
// retained-message servicer's answer while it runs for the signed-in account, else the empty text
// for no name, the signed-in account's display name for its own name, a name that starts with
// "anonymous" unchanged, and any other name the search key of its contact (the edited display
// name, else the display name), or the name itself without a contact.
//
// A name that needs the database or the servicer is looked up off the GUI thread: until the
// answer is in, displayName() gives the name itself; the answer is kept and namesChanged() is
// sent on the main thread, so the rows repaint. The cache lives as long as the object and is not
// cleared when contacts change (clear() empties it). Main thread only, except lookup().
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

namespace chatlist {

class ChatListDisplayNames : public QObject {
  Q_OBJECT

 public:
  explicit ChatListDisplayNames(QObject* parent = nullptr);
  ~ChatListDisplayNames() override;

  // The name to show now (see above).
  QString displayName(const QString& accountName);
  // Forgets every kept name (lookups under way still report).
  void clear();
  // Returns once the lookups asked for so far have run; their answers then wait on the main queue.
  static void waitForLookupsForTesting();
  // The kept names, for tests.
  QHash<QString, QString> cachedNames() const { return cache_; }

  // The whole rule for one name, on the calling thread (may read the account's read-only pool).
  static QString lookup(const QString& accountName);

 Q_SIGNALS:
  // Names looked up in the background arrived (once per batch of answers).
  void namesChanged();

 private:
  void startLookup(const QString& accountName);
  void deliver(const QString& accountName, const QString& name);

  QHash<QString, QString> cache_;
  QSet<QString> pending_;
  bool changeQueued_ = false;
};

}  // namespace chatlist
