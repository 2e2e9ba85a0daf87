#pragma once
// The contact names a chat view shows for accounts (senders, forwarded-from lines, quotes), read
// off the GUI thread: a name not known yet is looked up in the background with the chat list's
// rule (`chatlist::ChatListDisplayNames::lookup`), the names asked in one turn of the GUI thread
// together, and one look-up of an account serves every view that asks for it meanwhile. Until the
// answer is in, the view shows what it shows without a contact. GUI thread.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ChatSenderNames {
 public:
  // The name the view shows now for an account (asked before and after an answer is kept).
  using Shown = std::function<QString(const QString& account)>;
  // Accounts whose shown name changed with an answer: account -> (name before, name now).
  using Renamed = std::function<void(const QHash<QString, std::pair<QString, QString>>& renamed)>;
  // The name of one account, on a background thread.
  using Lookup = std::function<QString(const QString& account)>;
  // A name to be had at once, without the database (a cache of someone else's); nullopt otherwise.
  using Instant = std::function<std::optional<QString>(const QString& account)>;

  ChatSenderNames(Shown shown, Renamed renamed, Instant instant = {});
  ChatSenderNames(const ChatSenderNames&) = delete;
  ChatSenderNames& operator=(const ChatSenderNames&) = delete;

  // The kept name of the account, else the instant one (then kept); nullopt while it is looked up
  // (the look-up is then on its way, and its answer alone names the account).
  std::optional<QString> name(const QString& account);
  // Looks a kept account up again, its kept name standing until the answer is in.
  void refresh(const QString& account);
  void refreshAll();
  bool pending() const { return !asked_.isEmpty(); }

  // Tests wrap the look-up; it runs off the GUI thread either way. An empty one restores the rule.
  static void setLookupForTesting(Lookup lookup);

 private:
  friend struct ChatSenderFlights;
  void ask(const QString& account, bool fresh);
  void came(const QHash<QString, QString>& names);

  Shown shown_;
  Renamed renamed_;
  Instant instant_;
  QHash<QString, QString> known_;
  QSet<QString> asked_;
  // Stands for this object in the answers: expired once it is gone.
  std::shared_ptr<ChatSenderNames*> alive_;
};
