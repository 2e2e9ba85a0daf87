// Drafts of BVPostEditModel: one row of table Draft per room, its photos exported into the media
// folder. All file and database work runs on the model's work queue.
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/ResultSet.h"
#include "core/foundation/Log.h"
#include "core/postedit/BVPostEditModel.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"

namespace posts {

namespace {

// The value column of a row holds one JSON object: msg is the text, and each pathList entry
// carries in localPath either an exported photo's name or a picked file's URL. Renaming a key
// makes drafts already stored read back without that part.
const QString kMsg = QStringLiteral("msg");
const QString kPathList = QStringLiteral("pathList");
const QString kLocalPath = QStringLiteral("localPath");

// An exported draft photo: a bare name in the media folder ending in "jpg". A picked file is
// kept as its file URL, whatever its extension, and is never one.
bool isExportedPhoto(const QString& localPath) {
  return !localPath.isEmpty() && !localPath.contains(QLatin1Char('/')) && !localPath.contains(QLatin1Char('\\')) &&
         QFileInfo(localPath).suffix() == QLatin1String("jpg");
}

// Empty values with read true mean the room has no draft; with read false nothing is known about
// it. getPostDraftResult relies on the difference.
struct DraftRows {
  bool read = false;          // the query ran
  QList<QJsonObject> values;  // the value of each row
};

// The lambda fills rows by reference, so they are complete once inDatabase returns. Text that is
// not a JSON object becomes an empty object, which later yields neither message nor photos.
DraftRows readDraft(const QString& key) {
  DraftRows rows;
  const auto queue = DataBaseManager::instance().getDBQueue();
  if (!queue) return rows;
  queue->inDatabase([&](database::Connection& db) {
    database::ResultSet set = db.executeQuery(QStringLiteral("SELECT * FROM Draft WHERE identify_id=?;"), {key});
    while (set.next()) {
      rows.values << QJsonDocument::fromJson(set.stringForColumn(QStringLiteral("value")).toUtf8()).object();
    }
    // Asked after the loop, so that a failure while stepping through the rows counts too.
    rows.read = !set.failed();
  });
  return rows;
}

// Picked files stay out of the list because their URLs contain slashes. This matters since the
// names go to deleteMediaNames: the user's own files must never be removed with a draft.
QStringList exportedPhotosOf(const DraftRows& rows) {
  QStringList names;
  for (const QJsonObject& value : rows.values) {
    for (const QJsonValue& entry : value.value(kPathList).toArray()) {
      const QString path = entry.toObject().value(kLocalPath).toString();
      if (isExportedPhoto(path)) names << path;
    }
  }
  return names;
}

void deleteMediaNames(const QStringList& names) {
  for (const QString& name : names) {
    const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
    if (!path.isEmpty()) QFile::remove(path);
  }
}

}  // namespace

// Replaces the room's draft without a moment in which neither version is whole: export the new
// photos, write the row, and only then delete files. The result block runs on the main queue, and
// not at all once the model is gone.
void BVPostEditModel::createPostDraft(const QString& text, const QList<PostFilePtr>& postFiles,
                                      ResultBlock resultCompletion) {
  // Taken before queueing, so the work queue never reads the model itself.
  const QString key = draftKey();
  QPointer<BVPostEditModel> weak(this);
  workQueue_->async([weak, key, text, postFiles, resultCompletion] {
    // Must come before the REPLACE, as the old row is the only record of the old photo names.
    const QStringList previous = exportedPhotosOf(readDraft(key));
    QJsonArray pathList;
    QStringList exported;
    bool ok = !key.isNull();
    // Advances for photos only: photo, file, photo exports with 1 and 2.
    qint32 count = 1;
    for (const PostFilePtr& file : postFiles) {
      if (!ok || !file) break;
      if (!file->localImage.isNull()) {
        const QString name = exportImageToFilePath(file->localImage, count++, QString(), false);
        if (name.isNull()) {
          ok = false;
          break;
        }
        exported << name;
        pathList.append(QJsonObject{{kLocalPath, name}});
      } else if (!file->localURL.isEmpty()) {
        pathList.append(QJsonObject{{kLocalPath, file->localURL.toString()}});
      }
    }
    if (ok) {
      // A null text is stored as an empty string, so msg is a string in every draft written here.
      const QJsonObject value{{kMsg, text.isNull() ? QStringLiteral("") : text}, {kPathList, pathList}};
      const QString json = QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
      const auto queue = DataBaseManager::instance().getDBQueue();
      bool written = false;
      if (queue) {
        queue->inDatabase([&](database::Connection& db) {
          written =
              db.executeUpdate(QStringLiteral("REPLACE INTO Draft (identify_id, value) VALUES(?,?);"), {key, json});
        });
      }
      ok = written;
    }
    if (ok) {
      // The new draft is stored: the photos of the one it replaced go.
      QStringList stale;
      // With a.jpg and b.jpg before and b.jpg and c.jpg now, only a.jpg is deleted; a name used
      // again must survive.
      for (const QString& name : previous) {
        if (!exported.contains(name)) stale << name;
      }
      deleteMediaNames(stale);
    } else {
      // The previous draft stays whole; this attempt leaves nothing behind.
      DLogError("INTO Draft DB error");
      deleteMediaNames(exported);
    }
    platform::DispatchQueue::main()->async([weak, ok, resultCompletion] {
      if (weak && resultCompletion) resultCompletion(ok);
    });
  });
}

// Rebuilds what createPostDraft stored. Photos and picked files come back in separate lists, so
// photo A, file B, photo C returns as A, C and B, and their mixed order is lost.
void BVPostEditModel::getPostDraftResult(DraftBlock result) {
  const QString key = draftKey();
  QPointer<BVPostEditModel> weak(this);
  workQueue_->async([weak, key, result] {
    const DraftRows rows = readDraft(key);
    // A failed read ends here without calling the block; a room with no draft does call it, with a
    // null text and two empty lists.
    if (!rows.read) return;
    QString text;
    QList<PostFilePtr> photos;
    QList<PostFilePtr> files;
    for (const QJsonObject& value : rows.values) {
      if (value.value(kMsg).isString()) text = value.value(kMsg).toString();
      for (const QJsonValue& entry : value.value(kPathList).toArray()) {
        const QJsonValue pathValue = entry.toObject().value(kLocalPath);
        if (!pathValue.isString()) continue;
        const QString path = pathValue.toString();
        if (isExportedPhoto(path)) {
          const QString full = DNMRMediaFileManager::getFilePathByFileName(path);
          const std::optional<QByteArray> data =
              full.isEmpty() ? std::nullopt : DNMRMediaFileManager::instance().getDatabyPath(full);
          QImage image;
          // A photo whose file is gone or cannot be decoded is dropped, and the rest of the draft
          // still loads.
          if (data && image.loadFromData(*data)) photos << PostFile::initWithLocalImage(image);
        } else if (const PostFilePtr file = PostFile::initWithLocalURL(QUrl(path))) {
          files << file;
        }
      }
    }
    platform::DispatchQueue::main()->async([weak, result, text, photos, files] {
      if (weak && result) result(text, photos, files);
    });
  });
}

void BVPostEditModel::clearPostDraftCompletion(ResultBlock completion) {
  const QString key = draftKey();
  QPointer<BVPostEditModel> weak(this);
  workQueue_->async([weak, key, completion] {
    // The names are read from the row, so this has to precede the DELETE below.
    deleteMediaNames(exportedPhotosOf(readDraft(key)));
    bool ok = false;
    if (const auto queue = DataBaseManager::instance().getDBQueue()) {
      queue->inDatabase([&](database::Connection& db) {
        ok = db.executeUpdate(QStringLiteral("DELETE FROM Draft WHERE identify_id = ?"), {key});
      });
    }
    platform::DispatchQueue::main()->async([weak, ok, completion] {
      if (weak && completion) completion(ok);
    });
  });
}

// Removes the photos but keeps the row. A later getPostDraftResult then still returns the text and
// the picked files and skips the missing photos.
void BVPostEditModel::clearPostDraftFile() {
  const QString key = draftKey();
  workQueue_->async([key] { deleteMediaNames(exportedPhotosOf(readDraft(key))); });
}

}  // namespace posts
