/*
 * Turns a picture, a video, a file or a typed text into a stored safe-box item. The three media
 * paths share one order: store a row, ask that item for its file names, write the files, then let
 * finish() save the media info and announce the item. A failure after the row exists goes through
 * rollBack(). The work is started on the queue from workQueue(), which the delete half uses too;
 * onMain() carries completions and error alerts back and drops them once the model is gone. A text
 * has no files, so its row is announced straight away.
 */
#include "core/safebox/SafeBoxViewModel.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include "core/crypto/HashKey.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/safebox/SafeBoxTexts.h"
#include "core/safebox/SafeBoxViewModelSupport.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"

namespace st = safeboxtexts;
using safeboxviewmodel::onMain;
using safeboxviewmodel::workQueue;

namespace {

// Looked up through BundleEx when the alert is shown; this is the key, not the sentence the user
// reads.
const QString kAddFailedKey = QStringLiteral("msg_safebox_add_failed");
const QString kImageWidth = QStringLiteral("image_width");
const QString kImageHeight = QStringLiteral("image_height");
const QString kOriPath = QStringLiteral("ori_path");
const QString kExpired = QStringLiteral("expired");
// Passed to compressAndResizeImage() to choose between the full picture and its thumbnail.
constexpr int kSizeTypePicture = 0;
constexpr int kSizeTypeThumbnail = 1;

// A new item of the kind for the account, stored; null when it could not be stored (or the
// account is no longer the signed-in one, whose database the write would reach).
SafeBoxMessagePtr storeNewItem(int kind, const QString& text, const QString& account) {
  // The account was read when the add was asked for, but this runs later on the queue, so a
  // sign-out or a switch of account in between shows up here as a mismatch.
  if (account.isEmpty() || account != LoginManager::instance().loginAccountName()) {
    DLogInfo("safe box add: the account changed; nothing added");
    return nullptr;
  }
  auto item = std::make_shared<SafeBoxMessage>();
  item->messageType = kind;
  item->text = text;
  // Items made here take the machine's clock, not the network's.
  const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
  item->server_time_ms = nowMs;
  item->time_ms = nowMs;
  item->isGroup = true;
  item->sender = account;
  item->global_id = 0;
  // A create() that reports success but leaves no identifier counts as a failure too.
  if (!item->create() || !item->identifier) {
    DLogWarn("safe box add: the item was not stored");
    return nullptr;
  }
  return item;
}

void announce(const SafeBoxMessagePtr& item, const QString& account) {
  // The notification carries the shared item itself, not a copy, so listeners see the same object.
  // Post it only after the row holds its final text.
  platform::NotificationCenter::defaultCenter().post(
      foundation::kKeepAddUploadNotification, {},
      {{st::kUserInfoMsg, QVariant::fromValue(item)}, {foundation::kNotifyAccountNameKey, account}});
}

// Stores the media info as the item's text and announces it; false when the text was not stored.
bool finish(const SafeBoxMessagePtr& item, const QJsonObject& mediaInfo, const QString& account) {
  // The text in memory changes before the row does. After a false return the two differ, which is
  // why callers answer false with rollBack().
  item->text = MiscUtil::dictionaryToString(mediaInfo);
  if (!item->updateText()) {
    DLogWarn("safe box add: the item's media info was not stored");
    return false;
  }
  announce(item, account);
  return true;
}

// Takes a half-made item back: its files (the paths given) and its row.
void rollBack(const SafeBoxMessagePtr& item, const QStringList& paths) {
  for (const QString& path : paths) {
    // Callers pass each path they planned, written or not; the exists() test keeps a file that was
    // never made from being logged as a failed removal.
    if (!path.isEmpty() && QFile::exists(path) && !QFile::remove(path))
      DLogWarn("safe box add: a file of a failed item stays");
  }
  // The row goes even when a file could not be removed, so no half-made item remains listed.
  item->deleteRecord();
}

// The picture's size in points, as the image reports it.
void putSize(QJsonObject& info, const QImage& image) {
  // Pixels divided by the device pixel ratio: an 800 by 600 image with ratio 2 is recorded as 400
  // by 300.
  const QSizeF size = image.deviceIndependentSize();
  info.insert(kImageHeight, size.height());
  info.insert(kImageWidth, size.width());
}

// Tells the user through the model's error alert, on the main queue while the model lives.
void tellAddFailed(const QPointer<SafeBoxViewModel>& model) {
  // The text lookup sits inside the queued call as well, so the model is used only after onMain()
  // has found it alive.
  onMain(model, [model] { model->showError(BundleEx::localizedStringForKey(kAddFailedKey)); });
}

bool writeFile(const QByteArray& data, const QString& path) {
  // An empty path is refused here and never reaches saveData().
  return !path.isEmpty() && DNMRMediaFileManager::instance().saveData(data, path);
}

}  // namespace

namespace safeboxviewmodel {

platform::DispatchQueue::Ptr workQueue() {
  // Built at the first call, and only once even if two threads arrive together; later calls return
  // the same queue.
  static const platform::DispatchQueue::Ptr queue = platform::DispatchQueue::create(QStringLiteral("DNMR.SafeBox.Add"));
  return queue;
}

}  // namespace safeboxviewmodel

SafeBoxViewModel::SafeBoxViewModel(QObject* parent) : DNMRBaseModel(parent) {}

void SafeBoxViewModel::createSafeBoxWithImage(const QImage& image, Completion completion) {
  // Model and account are captured on the calling thread. The QPointer turns null if the model is
  // destroyed while the job waits, and the account name pins the item to whoever asked for it.
  const QPointer<SafeBoxViewModel> model(this);
  const QString account = LoginManager::instance().loginAccountName();
  // Rendering, writes and the database run off the GUI thread.
  workQueue()->async([model, image, account, completion] {
    auto done = [model, completion] {
      onMain(model, [completion] {
        if (completion) completion();
      });
    };
    // The row comes first because the file names are asked of the item. Its text stays empty until
    // finish() fills it.
    const SafeBoxMessagePtr item = storeNewItem(SafeBoxMessage::kKindImage, QString(""), account);
    // Nothing exists to roll back yet, but the completion still has to run.
    if (!item) return done();
    const QString pictureName = item->fetchFileNameIsUploaded(false);
    const QString thumbName = item->fetchThumbFileNameIsUploaded(false);
    const QString picturePath = DNMRMediaFileManager::getKeepFilePathByFileName(pictureName, account);
    const QString thumbPath = DNMRMediaFileManager::getKeepFilePathByFileName(thumbName, account);
    const std::optional<QByteArray> picture = DNMRMediaFileManager::compressAndResizeImage(image, kSizeTypePicture);
    const std::optional<QByteArray> thumb = DNMRMediaFileManager::compressAndResizeImage(image, kSizeTypeThumbnail);
    const QString password = HashKey::createRandomAESKeyString();
    bool ok = picture && thumb && !password.isEmpty();
    // The short circuit guards both dereferences and the disk: no file is written unless both
    // images were encoded and a password was made, and a failed thumbnail write skips the picture.
    ok = ok && writeFile(*thumb, thumbPath) && writeFile(*picture, picturePath);
    if (ok) {
      QJsonObject info{{st::kThumbPath, thumbName}, {st::kImagePath, pictureName}, {st::kZipPassword, password}};
      // Records the size of the image handed in, not of the compressed result.
      putSize(info, image);
      ok = finish(item, info, account);
    }
    if (!ok) {
      DLogWarn("safe box add: the picture was not written");
      rollBack(item, {thumbPath, picturePath});
      // Queued before done(), so the alert is asked for ahead of the completion.
      tellAddFailed(model);
    }
    done();
  });
}

void SafeBoxViewModel::createSafeBoxWithVideoUrl(const QUrl& videoUrl, Completion completion) {
  const QPointer<SafeBoxViewModel> model(this);
  const QString account = LoginManager::instance().loginAccountName();
  // Has one end for success, done(), and one for failure, fail(), which itself ends in done().
  // Each path must reach exactly one of them, or the completion is lost or runs twice.
  workQueue()->async([model, videoUrl, account, completion] {
    auto done = [model, completion] {
      onMain(model, [completion] {
        if (completion) completion();
      });
    };
    const SafeBoxMessagePtr item = storeNewItem(SafeBoxMessage::kKindVideo, QString(""), account);
    if (!item) return done();
    const QString password = HashKey::createRandomAESKeyString();
    const QString videoName = item->fetchFileNameIsUploaded(false);
    const QString thumbName = item->fetchThumbFileNameIsUploaded(false);
    const QString videoPath = DNMRMediaFileManager::getKeepFilePathByFileName(videoName, account);
    const QString thumbPath = DNMRMediaFileManager::getKeepFilePathByFileName(thumbName, account);
    // Holds the item by shared pointer, so it stays alive until the conversion reports back.
    auto fail = [model, item, thumbPath, videoPath, done] {
      DLogWarn("safe box add: the video was not converted");
      rollBack(item, {thumbPath, videoPath});
      tellAddFailed(model);
      done();
    };
    if (password.isEmpty() || videoPath.isEmpty()) return fail();

    // A missing or unwritten thumbnail does not stop the item.
    const QImage frame = DNMRMediaFileManager::thumbnailImageFromURL(videoUrl);
    // Without a frame the item gets no width and height, yet its thumb_path is still filled in;
    // readers must expect a name with no file behind it.
    if (!frame.isNull()) {
      const std::optional<QByteArray> thumb = DNMRMediaFileManager::compressAndResizeImage(frame, kSizeTypeThumbnail);
      if (!thumb || !writeFile(*thumb, thumbPath)) DLogInfo("safe box add: the video's thumbnail was not written");
    }
    // The callback owns copies of what it needs, since it may run after this job's local variables
    // are gone.
    const VideoExportSession::Ptr session = DNMRMediaFileManager::convertVideoToMP4(
        videoUrl, videoPath, nullptr,
        [item, account, videoName, thumbName, password, frame, fail, done](bool converted) {
          // The media info is saved only after the conversion has succeeded, so an announced video
          // has been converted.
          if (!converted) return fail();
          QJsonObject info{{st::kVideoPath, videoName},  {st::kThumbKey, QString("")}, {st::kThumbPath, thumbName},
                           {st::kVideoKey, QString("")}, {st::kVideoSize, 0},          {st::kVideoDuration, 0},
                           {st::kZipPassword, password}};
          if (!frame.isNull()) putSize(info, frame);
          if (!finish(item, info, account)) return fail();
          done();
        });
    // No session: the conversion never starts and never reports.
    if (!session) fail();
  });
}

void SafeBoxViewModel::createSafeBoxWithFileUrl(const QUrl& fileUrl, Completion completion) {
  const QPointer<SafeBoxViewModel> model(this);
  const QString account = LoginManager::instance().loginAccountName();
  workQueue()->async([model, fileUrl, account, completion] {
    auto done = [model, completion] {
      onMain(model, [completion] {
        if (completion) completion();
      });
    };
    auto tell = [model] { tellAddFailed(model); };
    const QString source = fileUrl.isLocalFile() ? fileUrl.toLocalFile() : QString();
    const QFileInfo sourceInfo(source);
    // Checked before any row is stored, so a refusal here needs no rollback. A URL that is not
    // local gives an empty source and ends here as well.
    if (source.isEmpty() || !sourceInfo.isFile() || !sourceInfo.isReadable()) {
      DLogWarn("safe box add: the chosen file cannot be read");
      tell();
      return done();
    }
    const QString name = fileUrl.fileName();
    // Unlike a picture or a video, the row starts with the file name in its text, so the name is
    // already there when the item is asked for its local file name.
    const SafeBoxMessagePtr item = storeNewItem(
        SafeBoxMessage::kKindFile, MiscUtil::dictionaryToString(QJsonObject{{st::kFileName, name}}), account);
    if (!item) return done();
    const QString password = HashKey::createRandomAESKeyString();
    // The name is made one safe path component there.
    const QString localName = item->fetchFileNameIsUploaded(false);
    const QString localPath = DNMRMediaFileManager::getKeepFilePathByFileName(localName, account);
    // Copied by the file system in pieces (symbolic links followed), never read whole.
    bool ok = !password.isEmpty() && !localPath.isEmpty();
    // QFile::copy() refuses to overwrite, so a file already at the target has to go first.
    if (ok && QFile::exists(localPath)) ok = QFile::remove(localPath);
    if (ok && !QFile::copy(source, localPath)) {
      DLogWarn("copy iCloud file error");
      ok = false;
    }
    const QFileInfo copied(localPath);
    // Looks at the copy itself rather than relying on the result of copy() alone.
    ok = ok && copied.isFile() && copied.isReadable();
    if (ok) {
      // file_name keeps the name as chosen, while file_path holds the local one. The size is taken
      // from the copy; as a double it is exact up to 2^53 bytes.
      const QJsonObject info{{st::kFileKey, QString("")},
                             {st::kFileName, name},
                             {st::kFileSize, static_cast<double>(copied.size())},
                             {kOriPath, QString("")},
                             {st::kFilePath, localName},
                             {st::kZipPassword, password},
                             {kExpired, 0}};
      ok = finish(item, info, account);
    }
    if (!ok) {
      rollBack(item, {localPath});
      tell();
    }
    done();
  });
}

void SafeBoxViewModel::createSafeBoxWithText(const QString& text) {
  const QString account = LoginManager::instance().loginAccountName();
  // Captures no model because there is no completion to deliver. The row is stored with its final
  // text, for example {"msg":"hello"}, so no second write is needed before the announcement.
  workQueue()->async([text, account] {
    const SafeBoxMessagePtr item =
        storeNewItem(SafeBoxMessage::kKindText, MiscUtil::dictionaryToString(QJsonObject{{st::kMsg, text}}), account);
    if (item) announce(item, account);
  });
}
