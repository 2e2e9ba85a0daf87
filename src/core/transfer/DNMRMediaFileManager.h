#pragma once
// The media folders in the program's Application Support folder: per account
// "<account>/com.dunmar.media" (downloaded and sent message files), shared "com.dunmar.media" and
// "com.dunmar.temp" (message files, temporaries), "com.dunmar.profile" (avatars) and "Emoji".
// Folder work that may take long runs on the manager's own serial queue.
#include <QString>
#include <functional>
#include <optional>

#include "platform/AppFolders.h"
#include "platform/DispatchQueue.h"
#include "platform/Error.h"

class DNMRMediaFileManager {
 public:
  static constexpr const char* kMediaFolder = platform::AppFolders::kSharedMediaFolder;
  static constexpr const char* kTempFolder = platform::AppFolders::kSharedTempFolder;
  static constexpr const char* kProfileFolder = platform::AppFolders::kProfileFolder;
  static constexpr const char* kEmojiFolder = platform::AppFolders::kEmojiFolder;
  static constexpr const char* kQueueLabel = "DNMR.Manager.MediaFile";
  static constexpr const char* kErrorDomain = "com.DNMR.mediefilemanager";

  static DNMRMediaFileManager& instance();

  // The signed-in account's media-folder path of a file name, the folder created first. Null for
  // an empty name, a name that is not a bare file name ("/", "\\", "." or ".."), or when nobody
  // is signed in or the account's name is no account name (platform::AppFolders::isAccountName).
  static QString getFilePathByFileName(const QString& fileName);

  using Completion = std::function<void(const std::optional<platform::Error>& error)>;
  // Removes the file on the manager's queue, then calls the completion on the given queue (the
  // main queue when null): no error on success, else domain "com.DNMR.mediefilemanager" with
  // 150 "Path is nil", 151 "file not existing" or 151 "Unable to remove existing file".
  void deleteFileByPath(const QString& path, Completion completion,
                        platform::DispatchQueue::Ptr completionQueue = nullptr);

  // Queue the emptying (removal and re-creation) of the shared message-file folders, or of the
  // avatar folder; both return at once.
  void resetMediaFileFolder();
  void resetProfileFolder();

  // The emoji folder, created when missing.
  static QString getEmojiPath();

  // The file that keeps an account's read state of peers and other devices between runs:
  // "<account>-SyncReadCache.json" ("SyncReadCache.json" without a name) in the caches folder.
  // Null for a name that is no account name.
  static QString getSyncReadCachePathWithName(const QString& accountName);

  // The queue the folder work runs on (tests wait on it).
  platform::DispatchQueue::Ptr queue() const { return queue_; }

 private:
  DNMRMediaFileManager();
  static void recreateFolder(const QString& path);
  platform::DispatchQueue::Ptr queue_;
};
