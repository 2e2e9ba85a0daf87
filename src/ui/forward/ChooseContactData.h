#pragma once
// The contact and group chooser's data: its entries (a contact or a group), the options callers
// set, the lists a load produces, the rules that fill and filter them, and the row layout of the
// sectioned list (secret base, favourites, recent chats, groups, anonymous groups, contacts).
// Everything here is plain data and pure rules except ChooseContactLoader::load, which reads the
// signed-in account's database and blocks its caller (never the GUI thread).
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

class ChatRoom;
class Contact;
class GroupInfo;

namespace choose {

using ContactEntry = std::shared_ptr<Contact>;
using GroupEntry = std::shared_ptr<GroupInfo>;
// One entry of a list and of the selection.
using Entry = std::variant<ContactEntry, GroupEntry>;

ContactEntry contactOf(const Entry& entry);
GroupEntry groupOf(const Entry& entry);
// Contacts are equal by account name, groups by group id; a contact never equals a group. A null
// record equals nothing.
bool sameEntry(const Entry& a, const Entry& b);

// Section numbers, in display order (the members of the collapse sets).
enum Section : int {
  kSectionSecretBase = 0,
  kSectionFavorite = 1,
  kSectionRecent = 2,
  kSectionGroup = 3,
  kSectionAnonymousGroup = 4,
  kSectionContact = 5,
};

// chooseType values.
inline constexpr int kChooseTypeContactsOnly = 1;
inline constexpr int kChooseTypeAll = 2;
inline constexpr int kChooseTypeSharedGroups = 3;

// Group types.
inline constexpr qint64 kGroupTypeNormal = 0;
inline constexpr qint64 kGroupTypeAnonymous = 1;

// How many recent chats are listed, and taken from each source.
inline constexpr int kRecentLimit = 10;

struct Options {
  int chooseType = 0;
  bool showSBcontact = false;
  bool hideRecent = false;
  bool hideGroup = false;
  bool hideBot = false;
  bool hideFavorite = false;
  bool hideSecretGroup = false;
};

// What one load produces. Lists not loaded stay empty (`contacts` unset when not loaded).
struct Lists {
  ContactEntry sbContact;
  QList<Entry> favorites;
  QList<Entry> recentContacts;
  QList<Entry> groups;
  QList<Entry> anonymousGroups;
  std::optional<QList<Entry>> contacts;
};

// "#secretbase_" and the login account name.
QString secretBaseAccountName(const QString& loginAccountName);

// --- The rules of a load, over records already read ---
// Type 0 to groups, type 1 to anonymous groups unless hideSecretGroup; other types dropped.
void splitGroups(const QList<GroupEntry>& all, const Options& options, QList<Entry>& groups,
                 QList<Entry>& anonymousGroups);
// Favourite contacts not deleted (bots only without hideBot), then unless hideGroup the favourite
// groups (only type 0 with hideSecretGroup).
QList<Entry> favoriteEntries(const QList<ContactEntry>& contacts, const QList<GroupEntry>& groups,
                             const Options& options);
// The recent chats: both lists cut to 10, joined, latest update first, walked until 10 entries:
// a room gives its contact unless missing, deleted or a secret base; a group itself unless
// hideGroup (and only type 0 with hideSecretGroup).
QList<Entry> recentEntries(const QList<std::shared_ptr<ChatRoom>>& rooms, const QList<GroupEntry>& groups,
                           const Options& options);
// Living contacts not deleted, bots only without hideBot.
QList<Entry> livingContacts(const QList<ContactEntry>& contacts, const Options& options);

// --- Search ---
// Entries whose search key (and, with matchAccountName, account name) holds the text, ignoring
// case.
QList<Entry> filterEntries(const QList<Entry>& entries, const QString& text, bool matchAccountName);

struct SearchResults {
  QList<Entry> contacts;
  QList<Entry> groups;
  QList<Entry> anonymousGroups;
  QList<Entry> recentContacts;
  QList<Entry> favorites;
};
SearchResults search(const Lists& lists, const QString& text);

// --- Row layout ---
struct Row {
  int section = kSectionSecretBase;
  bool header = false;
  std::optional<Entry> entry;  // none for a header row
};

// The rows shown: the secret base outside search, then each non-empty section as a header and
// its entries (the header alone when the section is in `collapsed`).
QList<Row> layoutRows(const Lists& lists, const SearchResults& results, bool searching, const QSet<int>& collapsed);

// The list a section shows in the current mode (empty for the secret base).
const QList<Entry>& sectionEntries(const Lists& lists, const SearchResults& results, bool searching, int section);

// --- Reading the database ---
class ChooseContactLoader {
 public:
  // Reads what `options` asks for from the signed-in account's database (its write queue for the
  // secret base, which is made when missing, with its room; its read-only pool for the rest).
  // `loadContacts` off leaves `contacts` unset. Blocks its caller.
  static Lists load(const Options& options, const QString& loginAccountName, bool loadContacts);
};

}  // namespace choose
