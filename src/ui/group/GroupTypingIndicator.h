#pragma once
// Who else is typing in a group: a member seen typing counts for ten refresh ticks (five seconds
// at the half-second tick), but only once they have read past the newest row, so a member still
// catching up is not shown as answering. At most three names show. GUI thread only.
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class GroupTypingIndicator {
 public:
  static constexpr int kTypingTicks = 10;
  static constexpr int kMostNamesShown = 3;
  static constexpr int kDotCountLimit = 301;

  // A typing notice of a member (the view checks the group and that it is not the user).
  void memberTyping(const QString& accountName) { typingUser_[accountName] = kTypingTicks; }

  struct Shown {
    bool visible = false;
    QString text;  // "%@ is typing" with the names
    QString dots;  // ".", ".." or "...", one step per tick
  };
  // One refresh tick. `readPastNewestRow` answers whether a member has read past the newest row;
  // `displayName` names a member.
  Shown refresh(const std::function<bool(const QString& accountName)>& readPastNewestRow,
                const std::function<QString(const QString& accountName)>& displayName);

  // The line's text with the names shown at the last tick named anew, when one of `accounts` is
  // among them; nullopt otherwise (nothing to redo).
  std::optional<QString> renamed(const QSet<QString>& accounts,
                                 const std::function<QString(const QString& accountName)>& displayName) const;

  const QMap<QString, int>& typingUser() const { return typingUser_; }

 private:
  static QString textOf(const QStringList& names);
  // Who the last tick named, in order.
  QStringList shownAccounts_;
  // Entries are never removed; they rest at 0.
  QMap<QString, int> typingUser_;
  int istTypingDotCount_ = 0;
};
