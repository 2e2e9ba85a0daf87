#pragma once
// Where the program keeps files on disk, and the file reads and writes every transfer goes through.
//
// In the Application Support folder of the bundle ({support}):
//   {support}/<account>/com.dunmar.media   an account's message files (downloaded and sent)
//   {support}/<account>/com.dunmar.keep    an account's safe-box files
//   {support}/com.dunmar.media, com.dunmar.temp   shared message files and temporaries
//   {support}/com.dunmar.profile           avatars ("<name>.jpg"), shared by every account
//   {support}/Draft, StickerProduct, Emoji drafts, stickers ("<set>/<sticker>.png"), emoji
// In the Caches folder: {caches}/<bundle id>/com.dunmar.temp (working files while zipping),
// {caches}/<bundle id>/sync_cache (key-sync import), and the cache files directly in {caches}.
//
// Names that come from the service or from peers (payload file names, photo keys, sticker ids)
// are joined only as bare names: a name with a separator, "..", NUL, or an empty name gives no
// path, and the refusal is logged without the name. Account names go through
// platform::AppFolders::isAccountName.
//
// Folder work and the asynchronous file operations run in order on the serial queue
// "DNMR.Manager.MediaFile"; the synchronous read runs on "DNMR.Manager.MediaFile.sync".
//
// Where the code lives:
//   DNMRMediaFileManager.cpp       folders, the image cache, file IO, paths, texts and names
//   DNMRMediaFileManagerImage.cpp  picture scaling and encoding (compressAndResizeImage)
//   DNMRMediaFileManagerVideo.cpp  video facts, thumbnails, MP4 conversion and compression; the
//                                  GStreamer work itself in GstMedia.cpp and GstVideoExport.cpp
#include <QByteArray>
#include <QCache>
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>
#include <functional>
#include <mutex>
#include <optional>

#include "core/transfer/VideoExportSession.h"
#include "platform/AppFolders.h"
#include "platform/DispatchQueue.h"
#include "platform/Error.h"

class QImage;

class DNMRMediaFileManager {
 public:
  static constexpr const char* kMediaFolder = platform::AppFolders::kSharedMediaFolder;
  static constexpr const char* kKeepFolder = "com.dunmar.keep";
  static constexpr const char* kTempFolder = platform::AppFolders::kSharedTempFolder;
  static constexpr const char* kProfileFolder = platform::AppFolders::kProfileFolder;
  static constexpr const char* kEmojiFolder = platform::AppFolders::kEmojiFolder;
  static constexpr const char* kDraftFolder = platform::AppFolders::kDraftFolder;
  static constexpr const char* kStickerFolder = platform::AppFolders::kStickerFolder;
  static constexpr const char* kSyncCacheFolder = "sync_cache";
  static constexpr const char* kDraftInfoFile = "DraftInfo.plist";
  static constexpr const char* kQueueLabel = "DNMR.Manager.MediaFile";
  static constexpr const char* kSyncQueueLabel = "DNMR.Manager.MediaFile.sync";
  static constexpr const char* kErrorDomain = "com.DNMR.mediefilemanager";
  static constexpr int kImageCacheLimit = 10;

  static DNMRMediaFileManager& instance();

  // --- Folders (queued on the manager's queue; they return at once) ---

  // The shared temp folder, the avatar folder and the key-sync cache folder, when missing.
  void createBasicFolder();
  // The account folder and its media (or safe-box) folder, when missing, each kept out of
  // backups. Nothing for an empty name or one that is no account name.
  void createAccountMediaFileFolder(const QString& account);
  void createAccountKeepFileFolder(const QString& account);
  // Removes the whole account folder (media and safe-box files). Nothing for an empty name or one
  // that is no account name, so the folder holding every account is never touched.
  void deleteAccountMediaFileFolder(const QString& account);
  // Empties (removes and re-creates) the shared media and temp folders; account folders stay.
  void resetMediaFileFolder();
  // Empties the image cache and the avatar folder.
  void resetProfileFolder();

  // --- Image cache (any thread; at most kImageCacheLimit images, least recently used go first) ---

  void clearCache();
  // A null image when nothing is cached under the key.
  QImage imageFromCacheForKey(const QString& key) const;
  // A null image is not stored.
  void storeImage(const QImage& image, const QString& key);
  void removeImageForKey(const QString& key);

  // --- File IO ---

  // Data is "absent" as a null QByteArray; an empty, non-null one is a file of no bytes.
  using Completion = std::function<void(const std::optional<platform::Error>& error)>;
  using DataCompletion =
      std::function<void(const std::optional<QByteArray>& data, const std::optional<platform::Error>& error)>;

  // Reads the file on the caller's thread; nothing (logged) for an empty path or a missing file.
  std::optional<QByteArray> getDatabyPath(const QString& path);
  // Reads on the manager's queue (or, the sync form, on the sync queue while the caller waits)
  // and hands (data, error) to the completion on the completion queue (main when null); the sync
  // form delivers before it returns. Errors: 150 "Unable to create file path" for an empty path,
  // 154 "File not found". hasEncrypted has no effect: data is read as stored.
  void getDatabyPath(const QString& path, bool hasEncrypted, DataCompletion completion,
                     platform::DispatchQueue::Ptr completionQueue = nullptr);
  void syncGetDatabyPath(const QString& path, bool hasEncrypted, DataCompletion completion,
                         platform::DispatchQueue::Ptr completionQueue = nullptr);

  // Writes atomically on the caller's thread and keeps the file out of backups. False (logged)
  // for an empty path or absent data, or when forced and the file already there cannot be
  // removed (it then stays as it was). Without force an existing file is replaced as well.
  bool saveData(const QByteArray& data, const QString& path);
  bool saveData(const QByteArray& data, const QString& path, bool forceDeleteExist);
  // The same save on the manager's queue: 150 "Unable to create file path" for an empty path, 151
  // "Unable to remove existing file" when the file there cannot be removed, 152 "Unable to save
  // file" when the write fails (no partial file is left). The sync form waits for the save and
  // delivers the completion before it returns. needEncrypted has no effect.
  void saveData(const QByteArray& data, const QString& path, bool needEncrypted, Completion completion,
                platform::DispatchQueue::Ptr completionQueue = nullptr);
  void syncSaveData(const QByteArray& data, const QString& path, bool needEncrypted, Completion completion,
                    platform::DispatchQueue::Ptr completionQueue = nullptr);

  // Removes the file on the manager's queue, then calls the completion on the given queue (the
  // main queue when null): no error on success, else 150 "Path is nil", 151 "file not existing"
  // or 151 "Unable to remove existing file".
  void deleteFileByPath(const QString& path, Completion completion,
                        platform::DispatchQueue::Ptr completionQueue = nullptr);
  // Copies on the manager's queue while the caller waits; the completion follows asynchronously
  // on the completion queue: 150 "Unable to create file path" when either path is empty, 151
  // "Unable to copy file" when the source is missing, the destination exists or the copy fails.
  void syncCopyDatabyPath(const QString& path, const QString& newPath, Completion completion,
                          platform::DispatchQueue::Ptr completionQueue = nullptr);

  // --- Paths (caller's thread) ---

  static bool checkFileExistByPath(const QString& path);
  // An account's media-folder path of a file name, the folder created first (so a caller may
  // write at once). The one-argument form uses the signed-in account. Null for a name that is no
  // bare name, and when no account is given or its name is no account name.
  static QString getFilePathByFileName(const QString& fileName);
  static QString getFilePathByFileName(const QString& fileName, const QString& accountName);
  // The same in the account's safe-box folder.
  static QString getKeepFilePathByFileName(const QString& fileName);
  static QString getKeepFilePathByFileName(const QString& fileName, const QString& accountName);
  // The avatar path "<name>.jpg", the same for every account; null for a name that is no bare name.
  static QString getProfilePathByFileName(const QString& fileName);
  // A working file in {caches}/<bundle id>/com.dunmar.temp (created when missing), or in a
  // sub-folder of it; null when a name is no bare name.
  static QString getTempPathForFileName(const QString& fileName);
  static QString getPostTempPathForFileName(const QString& fileName, const QString& folderName);

  // The draft folder (created when missing) and its "DraftInfo.plist".
  static QString getDraftRootPath();
  static QString getDraftInfoPath();
  // The sticker root and a set's folder (created when missing); a sticker's image
  // "<set folder>/<sticker id>.png". Null for an id that is no bare name.
  static QString getStickerRootPath();
  static QString getStickerSetPathByStickerSetID(const QString& stickerSetId);
  static QString getStickerPathByStickerSetID(const QString& stickerSetId, const QString& stickerId);
  // The sticker lists under the sticker root.
  static QString getStickershopProductInfoPath();
  static QString getOwnStickerPath();
  static QString getStickerHistoryPath();
  // "StickerKeywordPackage_<language>.plist"; null for a language that is no bare name.
  static QString getStickerKeywordPackagePath(const QString& language);
  static QString getDownlaodedStickerPath();
  static QString getSelfCustomStickerPath();
  static QString getGiphyInfoHistoryPath();
  // The emoji folder, created when missing.
  static QString getEmojiPath();
  // Creates the folder when missing; false (logged) when it cannot.
  static bool checkAndCreateDirectoryAtPath(const QString& path);

  // Cache files directly in the Caches folder, per account ("<account>-..."; the plain name
  // without one). Null for a name that is no account name.
  static QString getKanbanTitleCachePathWithName(const QString& accountName);
  static QString getLinkPreviewInfoCachePath();
  // The read state of peers and other devices kept between runs; JSON, as its writer keeps it:
  // "<account>-SyncReadCache.json" ("SyncReadCache.json" without a name).
  static QString getSyncReadCachePathWithName(const QString& accountName);

  // --- Texts and names ---

  // The size text of MiscUtil::fileLenghtToSizeString ("42 bytes", "1.50 KB").
  static QString getfileSizeString(double bytes);
  // Whether a wallpaper name is one of the built-in ones (the edition decides "wallpaper_00").
  static bool isDefaultBGFileName(const QString& name);

  // Random file names: a new unique text each call, with ".jpg", ".mp4", ".gif" or the given
  // extension (passed without its point; none when null, a trailing point when empty).
  static QString createRadonFileName();
  static QString createRadonImageName();
  static QString createRadonImageFileName(const QString& ignored);
  static QString createRadonVideoFileName();
  static QString createRadonGifFileName();
  static QString createRadonFileNameWithExtension(const QString& extension);
  static QString getProfilePhotoFileName();
  static QString getTempVoiceFileName();
  // A fresh 40-character lower-case hex key (SHA-1 of a new UUID's text); a secret, never logged.
  QString createKeyWithUUID() const;

  // --- Media processing (DNMRMediaFileManagerImage.cpp, DNMRMediaFileManagerVideo.cpp; the
  // GStreamer work in GstMedia.cpp and GstVideoExport.cpp). All on the caller's thread unless said.

  // Scales the picture to a size class and encodes it as JPEG, keeping the aspect ratio: 0 the
  // picture itself (longer side at most 2560, quality 80), 1 a thumbnail (longer side at most
  // 640, quality 20), 2 an avatar (exactly 600 wide, enlarged when smaller, quality 20). Nothing
  // for any other type or a picture that cannot be scaled or encoded.
  static std::optional<QByteArray> compressAndResizeImage(const QImage& image, int sizeType);

  // The longest side of an exported video.
  static int videoMaxResizeLength();
  // The size a video is exported at: the natural size, sides swapped for a quarter turn, the
  // longest side bounded at videoMaxResizeLength() keeping the ratio, each side rounded to an even
  // number (H.264 in 4:2:0 needs even sides). 0 x 0 for an empty size.
  static QSize boundedVideoSize(const QSize& naturalSize, bool quarterTurned);
  // The export size of a local video file; 0 x 0 without a readable video stream.
  static QSize videoDisplaySize(const QUrl& videoURL);
  // The frame at 1/60 s with its orientation applied, at the frame's pixel size; a null image
  // when no frame can be read (no local file, no video stream, a still picture).
  static QImage thumbnailImageFromURL(const QUrl& videoURL);
  // The duration in whole seconds (fraction dropped); 0 when the file has none that can be read.
  static qint64 durationFromURL(const QUrl& mediaURL);
  // The size in bytes; 0 when the file's attributes cannot be read.
  static quint64 fileSizrFromPath(const QString& path);
  // The message kind of a file: 6 video, 2 JPEG/PNG/BMP/TIFF picture, 8 any other file. Nothing
  // (logged) when the file's type cannot be read.
  static std::optional<int> fileTypeWithURL(const QUrl& fileURL);
  // Whether the first video stream is shown a quarter turn from how it is stored; no without one.
  static bool isVideoPortrait(const QUrl& videoURL);

  // Exports every local video file as an MP4 into the signed-in account's media folder, one export
  // each, started from the global queue. The completion runs once on a background thread with the
  // data and file URLs of the exports that completed (failed ones only count as finished); at
  // once, with two empty lists, when there is nothing to export.
  using CompressCompletion = std::function<void(const QList<QByteArray>& data, const QList<QUrl>& urls)>;
  static void compressVideoWithAssets(const QList<QUrl>& videoUrls, CompressCompletion completion);
  // Creates, empty, the output file of an export started at `time` in the account's media folder
  // and answers its path: named by the time ("yyyy-MM-dd-HH:mm:ss"), with "-2", "-3" ... when an
  // export of the same second holds that name. Null without a usable account.
  static QString reserveExportOutputPath(const QString& accountName, const QDateTime& time);

  // Starts re-encoding the source video as an H.264/AAC MP4 written to `path`. Null (logged, the
  // completion never called) when the URL or the path is missing. Progress comes from the export
  // (at most four reports a second, ending with 1 when it completed).
  static VideoExportSession::Ptr convertVideoToMP4(const QUrl& videoURL, const QString& path,
                                                   VideoExportSession::Progress progress,
                                                   VideoExportSession::Completion completion);

  // The queues the work runs on (tests and callers that order work after it).
  platform::DispatchQueue::Ptr queue() const { return queue_; }
  platform::DispatchQueue::Ptr syncQueue() const { return syncQueue_; }

 private:
  DNMRMediaFileManager();
  // Runs the task on the manager's queue and waits, or at once when already on it.
  void runOnQueue(const std::function<void()>& task);
  // The shared temp folder, the avatar folder and the key-sync cache folder, on the calling thread.
  static void makeBasicFolders();
  static void recreateFolder(const QString& path);
  static void removeFolder(const QString& path);
  static void createAccountFolder(const QString& account, const char* subFolder);
  static QString accountFilePath(const QString& fileName, const QString& accountName, const char* subFolder,
                                 const char* caller);

  platform::DispatchQueue::Ptr queue_;
  platform::DispatchQueue::Ptr syncQueue_;
  mutable std::mutex cacheMutex_;
  mutable QCache<QString, QImage> imageCache_;
};
