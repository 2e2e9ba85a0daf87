#pragma once
// Downloads from the service's file storage: the URLs of stored keys, the download operations
// with their result codes and storage-domain fail-over, and the table of downloads under way.
//
// Only the service's storage hosts are ever fetched: keys become URLs on the current host of
// their store (each key segment percent-encoded, so a key cannot change what is asked for), and a
// complete URL (from a payload) is fetched only when its host and port are one of the file
// stores' hosts. Redirects are not followed. A body is written to a temporary file whose unique
// name we choose (a server-suggested name or a key never becomes a path) as it arrives, the reply
// holding at most kReadBufferBytes of it, then read into memory in one block and removed.
//
// Every download completes exactly once, on a background queue, with (data, code, error text):
// code 1 for HTTP 200 (data: the body), the HTTP status for any other answer (data: the body the
// server sent), or the transport's negative code (no data); a request that is refused before it
// is made gets kRefusedCode (-1002) or -1003 when its store has no host. A download with no data
// for kIdleTimeoutSeconds fails with -1001. Progress (bytes written, bytes expected) comes on the
// main queue.
//
// One download per download key runs at a time: a download asked for while the same key is under
// way waits for it and gets the same result; every waiter's completion runs once, and the key
// counts as downloading until all of them ran. Avatar downloads are not entered in the table.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace filetransfer {

class StorageDownload {
 public:
  enum class Store { FirstGeneration, V2 };
  // Where a key is read from: the URL, the host it was built on (the domain a failure may switch
  // away from) and the store whose controller that is.
  struct Location {
    QUrl url;
    QString domain;
    Store store = Store::FirstGeneration;
  };

  using Progress = std::function<void(qint64 written, qint64 expected)>;
  // data is none when there is nothing to hand over; errorText is null without a transport error.
  using Completion = std::function<void(const std::optional<QByteArray>& data, qint64 code, const QString& errorText)>;

  static constexpr qint64 kRefusedCode = -1002;
  static constexpr qint64 kNoHostCode = -1003;
  static constexpr qint64 kCancelledCode = -999;
  static constexpr int kIdleTimeoutSeconds = 60;
  // The most of a body a download holds before it is written to its file.
  static constexpr qint64 kReadBufferBytes = 1024 * 1024;
  static constexpr const char* kFirstGenerationFolder = "brisvane_file";
  static constexpr const char* kUserPhotoFolder = "user_photo";
  static constexpr const char* kChatroomPhotoFolder = "chatroom_photo";

  StorageDownload();
  ~StorageDownload();
  StorageDownload(const StorageDownload&) = delete;
  StorageDownload& operator=(const StorageDownload&) = delete;

  // The location of a message file key: a key ending with "@v2" on the v2 store under "/file/"
  // with every "@v2" removed, any other under "/brisvane_file/". None for an empty key or one
  // that is no clean relative path ("." or ".." segments, empty segments, control characters).
  static std::optional<Location> locationForKey(const QString& key);
  // A key at the v2 store's root, as the files of a scheduled message not yet sent are kept; none
  // for a key that is no clean relative path.
  static std::optional<Location> v2RootLocation(const QString& key);
  // Avatars on the first-generation store under "/user_photo/" and "/chatroom_photo/".
  static std::optional<Location> userPhotoLocation(const QString& key);
  static std::optional<Location> chatroomPhotoLocation(const QString& key);
  // Whether a URL may be fetched: https, no user name, and a host and port of one of the file
  // stores (first-generation, v2, persistence, post) of the deployment and the remote settings.
  static bool isStorageURL(const QUrl& url);

  // downloadFileFromS3WithKey with the key as the download key.
  void getFileByKey(const QString& key, Progress progress, Completion completion);
  // Downloads a stored key under a download key (the table's key). After a failure whose code
  // calls for it (DomainConfig::isStateNeedSwitchDomain), the store that served it moves on from
  // the host used. An empty key or download key completes with kRefusedCode at once.
  void downloadFileFromS3WithKey(const QString& key, const QString& downloadKey, Progress progress,
                                 Completion completion);
  // Downloads a complete URL (the download key is its text); no domain switch. A URL that is not
  // a storage URL completes with kRefusedCode and is never requested.
  void downloadFileFromURL(const QString& urlText, Progress progress, Completion completion);
  // Avatar downloads, not entered in the table; a failure may switch the first-generation store.
  void downloadUserPhotoFromS3WithKey(const QString& key, Completion completion);
  void downloadChatroomPhotoFromS3WithKey(const QString& key, Completion completion);

  // Aborts the download of the key, if one runs, and completes each of its waiters once with
  // kCancelledCode; its late answer completes nobody. A later request starts a new download.
  void cancelDownload(const QString& downloadKey);

  // Yes while a download of the key is under way (until its completions ran). Any thread.
  bool checkKeyIsDownloading(const QString& downloadKey) const;

  struct Private;

 private:
  std::shared_ptr<Private> d_;
};

}  // namespace filetransfer
