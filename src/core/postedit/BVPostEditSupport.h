#pragma once
// What the files of BVPostEditModel share: the signed-in account as the calls need it, reply
// checks, the staging of picked files for a direct upload, and unique names in a folder.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

#include "core/api/ApiTypes.h"
#include "core/posts/PostFile.h"

namespace posts::postedit {

// The signed-in account; `complete` is false when the user id or the token is missing.
struct Account {
  QString userID;
  QString token;
  QString accountName;
  QString displayName;
  qint64 userId = -1;
  bool complete = false;
};
Account account();

// The "status" of a reply; 0 after a transport error.
inline qint64 statusOf(const api::ReplyData& data, const std::optional<platform::Error>& error) {
  return error ? 0 : api::replyStatus(data.json);
}

// The interface text shown when a picked file cannot be read or copied.
inline const QString kFileUnreadableKey = QStringLiteral("A picked file could not be read.");

// Picked files staged in the temporary folder for one request.
struct Staged {
  bool ok = true;          // false: a file could not be read or written; nothing is to be sent
  QVariantList fileDicts;  // one file dictionary per staged file, in staging order
  QStringList folders;     // the staging folders, removed once the request answered
};
// Stages the local files (photos compressed, everything zipped under the password when given).
// `forCreation` adds the name and zero size to plain files, as post creation sends them.
// Runs on the caller's thread; reads and writes files.
Staged stageFiles(const QList<PostFilePtr>& files, const QString& zipPassword, bool forCreation);
// Removes what stageFiles left; any thread.
void removeStaged(const QStringList& folders);

// The bytes of a picked local file; none when it does not exist, cannot be read or is empty.
std::optional<QByteArray> readPickedFile(const QUrl& url);

// A new file name in the folder made from the pattern's first free form: `base` + `suffix`,
// else `base` + "_<n>" + `suffix` (n from 1). The name is reserved by creating the file empty,
// so two writers never get the same one. Null when the folder is not writable.
QString reserveUniqueName(const QString& folder, const QString& base, const QString& suffix);

}  // namespace posts::postedit
