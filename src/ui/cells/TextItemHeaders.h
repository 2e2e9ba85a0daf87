#pragma once
// The header lines the chat views put above a text bubble's text: the forwarded-from line and
// the comment lines of post and kanban comment rows, as styled text for the item's
// forwardDisplayString.
#include <QColor>
#include <QString>
#include <optional>

#include "ui/cells/RichText.h"

namespace textitem {

// "*" gives the localised "forwarded" (after a space, like a name), any other origin " %@" with
// its display name; 12-point
// system font in the row's text colour. Nothing when the record names no origin.
std::optional<RichText> forwardedFromLine(const QString& forwardFrom, const QString& displayName,
                                          const QColor& textColor);
// "Commented on %@’s post" with the post author's name in bold, 13-point.
RichText postCommentLine(const QString& authorName);
// "kanban_log_19" with the card title (16 characters or more: its first 14 and "..."), 13-point.
RichText kanbanCommentLine(const QString& cardTitle);

}  // namespace textitem
