#pragma once
// The account both sides list: one-to-one rooms with their contacts and messages (some unread,
// some with drafts, a few favourites), the account's own room (never listed), groups (joined,
// anonymous, favourite, with drafts, invitations not joined, one that holds only a draft) and
// rooms that hold only a draft. It is written with bare inserts in large transactions into a
// keyed account file whose schema the program made, and made deterministically, so that the
// order the list must show can be worked out from the data alone.
#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace bench {

struct ListSizes {
  int rooms = 0;            // one-to-one rooms with messages, one contact each
  int messages = 0;         // their messages, spread evenly
  int groups = 0;           // joined groups with messages
  int groupMessages = 0;    // their messages, spread evenly
  int favoriteRooms = 0;    // of the rooms
  int favoriteGroups = 0;   // of the groups
  int draftEvery = 0;       // every n-th room and group with messages also holds a draft
  int draftOnlyRooms = 0;   // rooms with a draft and no message
  int draftOnlyGroups = 0;  // joined groups with a draft and no message
  int unjoinedGroups = 0;   // invitations not joined, no message
  int anonymousEvery = 0;   // every n-th group is an anonymous one
};
ListSizes shortListSizes();
ListSizes fullListSizes();

// One chat as the "All" list must show it: kind 0 a room, 1 a group (chatlist::RowKind).
struct ExpectedChat {
  int kind = 0;
  qint64 id = 0;
  bool favorite = false;
  std::optional<double> draftTime;  // while it holds a draft
  std::optional<double> lastTime;   // its last message's server time, else the stored time
  qint64 badge = 0;                 // unread messages
  bool draftOnly = false;           // listed only for its draft
};

struct AccountData {
  std::vector<ExpectedChat> chats;  // every chat the data puts in the "All" list, unordered
  qint64 messages = 0;              // one-to-one rows written (the account's own room included)
  qint64 groupMessages = 0;
  qint64 unread = 0;
};

// Writes the data into the account file at `path`, opened and keyed with the pass phrase as the
// access layer opens it. The file must hold the account schema and no rooms, contacts or groups.
bool writeAccountData(const QString& path, const QByteArray& passPhrase, const QString& account, const ListSizes& sizes,
                      AccountData& data, QString& error);

// The data is written bare, so the program's search index has no entries for it: the signed-in
// account is opened through the program and its index built, as a running program has it for
// every message it stored. The account stays open. False, with the error, when it did not open
// or its index was not built; `seconds` is how long the build took.
bool buildSearchIndex(const QString& account, double& seconds, QString& error);

// The chats in the order the list shows them: favourites first, then by draft time (left out
// with disableDraftSync, which also leaves out the chats listed only for a draft), then by last
// time, newest first; a missing time after every present one. The data makes every key distinct.
std::vector<ExpectedChat> expectedOrder(const AccountData& data, bool disableDraftSync);

}  // namespace bench
