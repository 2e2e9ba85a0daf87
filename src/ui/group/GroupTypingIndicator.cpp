#include "ui/group/GroupTypingIndicator.h"
#include "ui/foundation/ShownFormat.h"

#include <QStringList>

#include "core/foundation/BundleEx.h"

GroupTypingIndicator::Shown GroupTypingIndicator::refresh(
    const std::function<bool(const QString& accountName)>& readPastNewestRow,
    const std::function<QString(const QString& accountName)>& displayName) {
  QStringList names;
  int shown = 0;
  bool any = false;
  for (const QString& account : typingUser_.keys()) {
    const int ticks = typingUser_.value(account);
    if (ticks <= 0) {
      typingUser_[account] = 0;
      continue;
    }
    if (!readPastNewestRow(account)) continue;
    typingUser_[account] = ticks - 1;
    any = true;
    if (shown >= kMostNamesShown) continue;
    ++shown;
    names << displayName(account);
  }
  Shown result;
  result.visible = any;
  if (any)
    result.text = foundation::shownFormat(foundation::localized(QStringLiteral("%@ is typing")),
                                          names.join(QStringLiteral(", ")));
  istTypingDotCount_ = istTypingDotCount_ < kDotCountLimit ? istTypingDotCount_ + 1 : 0;
  static const char* const kDots[] = {".", "..", "..."};
  result.dots = QString::fromLatin1(kDots[istTypingDotCount_ % 3]);
  return result;
}
