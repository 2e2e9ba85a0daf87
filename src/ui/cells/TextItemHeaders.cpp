/*
 * Builds one-line styled headers from localised patterns and record values. Font, and for
 * forwarded lines colour, are set on the whole text, and the runs leave them empty to inherit
 * them; only the post author's name adds an attribute of its own.
 */
#include "ui/cells/TextItemHeaders.h"

#include "core/foundation/BundleEx.h"
#include "platform/Format.h"
#include "ui/cells/TextItemTexts.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/ShownFormat.h"

namespace textitem {

std::optional<RichText> forwardedFromLine(const QString& forwardFrom, const QString& displayName,
                                          const QColor& textColor) {
  if (forwardFrom.isEmpty()) return std::nullopt;
  RichText line;
  line.font = DefaultStyle::subFont12(QFont::Normal, false);
  line.color = textColor;
  RichTextRun run;
  // The same gap after the icon as the " %@" of a name.
  run.text = forwardFrom == QStringLiteral("*")
                 ? QStringLiteral(" ") + foundation::localized(QString::fromUtf8(kForwarded))
                 : foundation::shownFormat(" %@", displayName);
  line.runs.append(run);
  return line;
}

RichText postCommentLine(const QString& authorName) {
  RichText line;
  line.font = DefaultStyle::subFont13(QFont::Normal, false);
  const QString pattern = foundation::localized(QString::fromUtf8(kCommentedOnPost));
  const int at = int(pattern.indexOf(QStringLiteral("%@")));
  auto plain = [](const QString& text) {
    RichTextRun r;
    r.text = text;
    return r;
  };
  // A translation without the placeholder is shown as it is, without the name.
  if (at < 0) {
    line.runs.append(plain(pattern));
    return line;
  }
  // For "Commented on %@’s post" the placeholder is at 13: the runs are "Commented on ", the bold
  // name and, from 15 on, "’s post". A placeholder at either end adds no empty run.
  if (at > 0) line.runs.append(plain(pattern.left(at)));
  RichTextRun name = plain(authorName);
  name.bold = true;
  line.runs.append(name);
  if (at + 2 < pattern.size()) line.runs.append(plain(pattern.mid(at + 2)));
  return line;
}

RichText kanbanCommentLine(const QString& cardTitle) {
  // A title of 15 characters stays whole; one of 16 becomes 14 plus three dots.
  const QString title = cardTitle.size() >= 16 ? platform::stringWithFormat("%@...", cardTitle.left(14)) : cardTitle;
  RichText line;
  line.font = DefaultStyle::subFont13(QFont::Normal, false);
  RichTextRun run;
  run.text = platform::stringWithFormat(foundation::localized(QString::fromUtf8(kKanbanLog19)), title);
  line.runs.append(run);
  return line;
}

}  // namespace textitem
