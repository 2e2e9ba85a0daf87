/*
 * Carries a mention from typing to insertion: the search text is cut out of the input, the members
 * are filtered by it, and the pick is written over what was typed. The steps share no state, so
 * the insertion looks for the "@" again by itself and relies on being called for a caret where a
 * mention was found.
 */
#include "ui/group/GroupMentions.h"

#include <algorithm>

#include "core/foundation/BundleEx.h"
#include "core/rooms/Contact.h"

namespace groupmentions {

namespace {

const QString kAllKey = QStringLiteral("@all");

QString lineBeforeCaret(const QString& text, qsizetype caret) {
  QString before = text.left(caret);
  const qsizetype newline = before.lastIndexOf(QLatin1Char('\n'));
  if (newline >= 0) before = before.mid(newline + 1);
  return before;
}

}  // namespace

std::optional<QString> mentionSearchText(const QString& text, qsizetype caret) {
  if (caret < 0 || caret > text.size()) return std::nullopt;
  const QString line = lineBeforeCaret(text, caret);
  // "hey @an" gives "an" and "@an" at the line's start gives "an" too. "a@b" has neither form and
  // is refused, as is "@a@b", whose last "@" is not the first character.
  const qsizetype blankAt = line.lastIndexOf(QStringLiteral(" @"));
  QString search;
  if (blankAt >= 0) {
    search = line.mid(blankAt + 2);
  } else if (line.contains(QLatin1Char('@')) && line.lastIndexOf(QLatin1Char('@')) == 0) {
    search = line.mid(1);
  } else {
    return std::nullopt;
  }
  // "hey @ann hi" yields "ann hi" and is refused here, while a lone "@" yields an empty text,
  // which is still a mention and lists everybody.
  if (search.contains(QLatin1Char(' '))) return std::nullopt;
  return search;
}

std::shared_ptr<Contact> allMembersContact() {
  auto all = std::make_shared<Contact>();
  all->displayName = foundation::localized(kAllKey);
  all->isAll = true;
  return all;
}

QString mentionName(const Contact& contact) {
  if (!contact.editDisplayName.isEmpty()) return contact.editDisplayName;
  if (!contact.displayName.isEmpty()) return contact.displayName;
  return contact.accountName;
}

QList<std::shared_ptr<Contact>> candidates(const QList<std::shared_ptr<Contact>>& members, const QString& senderId,
                                           const QString& searchText) {
  QList<std::shared_ptr<Contact>> all{allMembersContact()};
  for (const std::shared_ptr<Contact>& member : members)
    if (member && member->accountName != senderId) all << member;
  // Past this point the all-members row is filtered by its name like any other, so a search can
  // leave the list empty.
  if (searchText.isEmpty()) return all;
  QList<std::shared_ptr<Contact>> kept;
  for (const std::shared_ptr<Contact>& contact : all)
    if (mentionName(*contact).contains(searchText, Qt::CaseInsensitive)) kept << contact;
  return kept;
}

// Three rows give 137; eight rows are capped at five and give 217, and the rest is reached by
// scrolling.
int listHeight(int rows) {
  return std::min(rows, kMostRowsShown) * kRowHeight + kListExtraHeight;
}

Insertion appendContactDisplayName(const QString& text, qsizetype caret, const Contact& contact) {
  // A caret outside the text is moved to the nearest end here, where mentionSearchText refuses it.
  const qsizetype at = std::clamp<qsizetype>(caret, 0, text.size());
  const QString before = text.left(at);
  const QString after = text.mid(at);
  // The all-members text carries its own "@" in every language; a second one would show "@@all".
  const QString all = foundation::localized(kAllKey);
  const QString mention = contact.isAll ? (all.startsWith(QLatin1Char('@')) ? all : QLatin1Char('@') + all) + u' '
                                        : QStringLiteral("@%1 ").arg(contact.displayName);
  // In "hey @an" the sign is at 4, so "hey " is kept and the typed "@an" goes. Without any "@" the
  // mention is inserted at the caret and nothing is removed.
  const qsizetype sign = before.lastIndexOf(QLatin1Char('@'));
  const QString kept = sign >= 0 ? before.left(sign) : before;
  Insertion result;
  result.text = kept + mention + after;
  result.caret = result.text.lastIndexOf(mention) + mention.size();
  return result;
}

}  // namespace groupmentions
