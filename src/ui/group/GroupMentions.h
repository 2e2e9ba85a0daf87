#pragma once
// Mentions typed into a group's input: whether the text before the caret is a mention being
// typed ("@" at the start of the line or after a blank, never inside a word), which members the
// list offers for it, and the text once one is picked. Pure functions over the text and the
// member list the view holds; GUI thread or any.
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class Contact;

namespace groupmentions {

inline constexpr int kRowHeight = 40;
inline constexpr int kMostRowsShown = 5;
inline constexpr int kListExtraHeight = 17;

// The search text of the mention being typed before `caret`, on the caret's line: what follows
// its last " @", or its leading "@". nullopt when no mention is typed there, or when the search
// text holds a blank (the mention is finished).
std::optional<QString> mentionSearchText(const QString& text, qsizetype caret);

// The "all members" row: localized "@all", no account name.
std::shared_ptr<Contact> allMembersContact();
// The name a member is matched and shown by: its edited name, else its display name, else its
// account name.
QString mentionName(const Contact& contact);
// The list for a search: the all-members row first, then the members other than the user in the
// group's order, kept when their name holds the search text (case-insensitively).
QList<std::shared_ptr<Contact>> candidates(const QList<std::shared_ptr<Contact>>& members, const QString& senderId,
                                           const QString& searchText);
// The list's height for its rows: at most five rows show.
int listHeight(int rows);

struct Insertion {
  QString text;
  qsizetype caret = 0;
};
// The text with the mention typed before `caret` replaced by "@name " of the picked member, and
// the caret right after it.
Insertion appendContactDisplayName(const QString& text, qsizetype caret, const Contact& contact);

}  // namespace groupmentions
