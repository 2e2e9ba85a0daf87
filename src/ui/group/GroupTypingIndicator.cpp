/*
 * Keeps a countdown per member and turns it into the typing line at each refresh. A notice refills
 * the countdown, refresh() spends it and remembers whom it named, and renamed() rebuilds the text
 * from that memory without spending a tick.
 */
#include "ui/group/GroupTypingIndicator.h"
#include "ui/foundation/ShownFormat.h"

#include <QStringList>
#include <algorithm>

#include "core/foundation/BundleEx.h"

GroupTypingIndicator::Shown GroupTypingIndicator::refresh(
    const std::function<bool(const QString& accountName)>& readPastNewestRow,
    const std::function<QString(const QString& accountName)>& displayName) {
  QStringList names;
  shownAccounts_.clear();
  int shown = 0;
  bool any = false;
  // keys() returns a copy, so the map can be written during the loop. It is sorted by account
  // name, which decides who gets named.
  for (const QString& account : typingUser_.keys()) {
    const int ticks = typingUser_.value(account);
    if (ticks <= 0) {
      typingUser_[account] = 0;
      continue;
    }
    // Skipped before the decrement, so the countdown stands still until the member catches up.
    if (!readPastNewestRow(account)) continue;
    typingUser_[account] = ticks - 1;
    any = true;
    // With five typing, all five lose a tick but only three are named.
    if (shown >= kMostNamesShown) continue;
    ++shown;
    shownAccounts_ << account;
    names << displayName(account);
  }
  Shown result;
  result.visible = any;
  if (any) result.text = textOf(names);
  istTypingDotCount_ = istTypingDotCount_ < kDotCountLimit ? istTypingDotCount_ + 1 : 0;
  static const char* const kDots[] = {".", "..", "..."};
  result.dots = QString::fromLatin1(kDots[istTypingDotCount_ % 3]);
  return result;
}

std::optional<QString> GroupTypingIndicator::renamed(
    const QSet<QString>& accounts, const std::function<QString(const QString& accountName)>& displayName) const {
  if (std::none_of(shownAccounts_.cbegin(), shownAccounts_.cend(),
                   [&](const QString& account) { return accounts.contains(account); }))
    return std::nullopt;
  QStringList names;
  for (const QString& account : shownAccounts_) names << displayName(account);
  return textOf(names);
}

QString GroupTypingIndicator::textOf(const QStringList& names) {
  return foundation::shownFormat(foundation::localized(QStringLiteral("%@ is typing")),
                                 names.join(QStringLiteral(", ")));
}
