#pragma once
// The contact names a chat view shows for accounts (senders, forwarded-from lines, quotes) and
// their chosen bubble colours, read off the GUI thread: an account not known yet is looked up in
// the background (the name with the chat list's rule, `chatlist::ChatListDisplayNames::lookup`,
// the colour from its contact row, both in one look-up), the accounts asked in one turn of the GUI
// thread together, and one look-up of an account serves every view that asks for it meanwhile.
// Until the answer is in, the view shows what it shows without a contact. GUI thread.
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
  // Accounts whose colour number changed with an answer: account -> number now.
  using Recoloured = std::function<void(const QHash<QString, qint64>& colours)>;
  // The name and colour number (0: the default look) of one account, on a background thread.
  // An account without a contact row has no colour: it is not kept, so one stored later is read.
  struct Answer {
    QString name;
    std::optional<qint64> colour;
  };
  using Lookup = std::function<Answer(const QString& account)>;
  // A name or colour to be had at once, without the database (a cache of someone else's);
  // nullopt otherwise.
  using Instant = std::function<std::optional<QString>(const QString& account)>;
  using InstantColour = std::function<std::optional<qint64>(const QString& account)>;

  ChatSenderNames(Shown shown, Renamed renamed, Instant instant = {}, Recoloured recoloured = {},
                  InstantColour instantColour = {});
  ChatSenderNames(const ChatSenderNames&) = delete;
  ChatSenderNames& operator=(const ChatSenderNames&) = delete;

  // The kept name of the account, else the instant one (then kept); nullopt while it is looked up
  // (the look-up is then on its way, and its answer alone names the account).
  std::optional<QString> name(const QString& account);
  // The kept colour number of the account, else the instant one (then kept); nullopt while it is
  // looked up, as for names.
  std::optional<qint64> colour(const QString& account);
  // Looks a kept account up again, its kept name and colour standing until the answer is in.
  void refresh(const QString& account);
  void refreshAll();
  bool pending() const { return !asked_.isEmpty(); }

  // The whole rule for one account, on the calling thread (may read the account's database).
  static Answer lookup(const QString& account);
  // Tests wrap the look-up; it runs off the GUI thread either way. An empty one restores the rule.
  static void setLookupForTesting(Lookup lookup);

 private:
  friend struct ChatSenderFlights;
  void ask(const QString& account, bool fresh);
  void came(const QHash<QString, Answer>& answers);

  Shown shown_;
  Renamed renamed_;
  Instant instant_;
  Recoloured recoloured_;
  InstantColour instantColour_;
  QHash<QString, QString> known_;
  QHash<QString, qint64> colours_;
  QSet<QString> asked_;
  // Stands for this object in the answers: expired once it is gone.
  std::shared_ptr<ChatSenderNames*> alive_;
};
