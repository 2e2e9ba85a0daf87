#pragma once
// Names of the local copies of scheduled messages' files in the account's media folder. Task
// ids and file names come from the service or the user, so each part is cut down to letters,
// digits, '-' and '_' (extensions to letters and digits) before it becomes part of a path: a
// name can never leave the media folder or hide as a dot file.
#include <QString>

namespace schedulefiles {

// The extension's letters and digits (ASCII), at most 16; the empty text when none remain.
QString safeExtension(const QString& extension);
// The task id's letters, digits, '-' and '_' (ASCII), at most 128; the empty text when none remain.
QString safeTaskId(const QString& taskId);
// "schedule-<id>.<extension>"; a null text when the id has no safe character. Without a safe
// extension the name has none.
QString copyName(const QString& taskId, const QString& extension);
// "schedule-thumb-<id>.<extension>", as copyName.
QString thumbnailName(const QString& taskId, const QString& extension);

}  // namespace schedulefiles
