#pragma once
// The bubble of a video message: the thumbnail with rounded corners, the play or download icon,
// the duration, the file size with the transfer percentage, the in-progress animation, the
// forwarded-from line and the expired mask. The item loads the thumbnail (memory, disk, file
// server), keeps one content view until clearCachedMediaViews(), and keeps its transfer state
// current from the two video progress notifications. Playing, downloading and cancelling are the
// chat view's, which reads isDownloading(), fileURL and mediaInfo on a click.
//
//   IMMessageVideoItem.cpp       properties, sizes, transfer state, progress, texts
//   IMMessageVideoItemLoad.cpp   thumbnail loading (one load in flight, its result kept)
//   IMMessageVideoItemView.cpp   the content view's parts and painting
//
// GUI thread only, except the progress observers, which compare keys on the posting thread.
#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <QSizeF>
#include <QUrl>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/NotificationCenter.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMTableCellViewParts.h"
#include "ui/cells/RichText.h"

class MessageProtocol;

class IMMessageVideoItem : public IMMessageItem {
  Q_OBJECT

 public:
  static constexpr double kMaskedSide = 200;
  static constexpr double kCornerRadius = 16;
  static constexpr double kThumbInset = 2;
  static constexpr double kIconSide = 40;
  static constexpr int kMediaAvailableDays = 30;
  static constexpr int kSendStatusUploadFailed = 404;
  static inline const QString kExpiredImageName = QStringLiteral("image_expired_alert_video");
  static inline const QString kForwardImageName = QStringLiteral("icon_sign_forward");
  static inline const QString kPlayImageName = QStringLiteral("icon_sign_video");
  static inline const QString kDownloadImageName = QStringLiteral("icon_sign_video_download");
  static inline const QString kRefreshImageName = QStringLiteral("icon_mark_video_refresh_40");
  static inline const QString kInProgressImageName = QStringLiteral("icon_mark_video_cancel_80");

  // (thumbnail, its size differs from the announced one), after every successful load.
  using ImageLoadDone = std::function<void(const QImage& image, bool sizeChanged)>;
  // (data, result, the message's updated text): result 1 success, 3 expired on the server.
  using ThumbCompletion = std::function<void(const std::optional<QByteArray>& data, int result, const QString& text)>;
  using ThumbFetch = std::function<void(const std::shared_ptr<MessageProtocol>& message, ThumbCompletion completion)>;

  // The cached views (content coordinates, origin top-left); see IMMessageVideoItemView.cpp.
  struct Parts;

  IMMessageVideoItem();
  ~IMMessageVideoItem() override;

  // --- What the chat view gives (in this order) ---
  // The message text parsed as JSON: "thumb_path", "expired", "video_key" are read here.
  QJsonObject mediaInfo;
  std::shared_ptr<MessageProtocol> messageData;
  // (messageDate, inherited: the record's server time, else its time)
  int videoDuration = 0;   // whole seconds ("video_duration")
  qint64 fileSize = 0;     // bytes ("video_size")
  QSizeF imageSize{0, 0};  // the video's pixel size ("image_width", "image_height"); zero when none
  QString senderId;        // the signed-in account as the chat view knows it
  QUrl fileURL;            // the local video file, when there is one
  std::optional<RichText> forwardDisplayString;
  ImageLoadDone imageLoadDone;
  // Where the user last saved the video; kept for the chat view.
  QUrl saveAsFileURL;

  // 0 normal; 1 expired, the thumbnail replaced by the placeholder; 2 expired over the local
  // thumbnail. Only raised, by thumbnail loading.
  int maskType = 0;

  const QImage& image() const { return image_; }
  // Stores the picture and, when it is not empty and the thumbnail view exists, shows it there.
  void setImage(const QImage& image);

  // --- The bubble ---
  // None without messageData; otherwise the cached view, built when there is none. While the
  // thumbnail is still empty every call first starts doLoadImage().
  MessageItemView* mediaView() override;
  const MessageItemView* builtMediaView() const override { return cacheView_.get(); }
  // 200 x 200 when masked, else defaultImageSize().
  QSizeF mediaViewDisplaySize() override;
  QSizeF defaultImageSize() const;
  void clearCachedMediaViews() override;
  // Icons and labels in line with the transfer state.
  void reloadView() override;
  // Starts loading the thumbnail unless a load runs or one has finished.
  void doLoadImage();

  // --- Transfer ---
  bool isDownloading() const;
  // The key progress notifications are matched against.
  QString fileKey() const;
  // The notification's object is {"download_key" or "upload_key", "progress"}; posted on any
  // thread. A matching key hands the progress to updateProgressViewProgress().
  void setDownloadProgressFromNotification(const platform::Notification& notification);
  void setUploadProgressFromNotification(const platform::Notification& notification);
  // Shows the percentage on the GUI thread (any thread may call it).
  void updateProgressViewProgress(double progress);

  // --- Texts ---
  static QString getDurationString(int seconds);
  static QString getfileSizeString(qint64 bytes);

  // The built view's parts; null while nothing is built.
  const Parts* parts() const { return parts_.get(); }
  bool isLoadingImage() const { return loadState_ == LoadState::Loading; }

  // Tests replace the thumbnail download and the running-download check (the defaults are the
  // signed-in account's download servicer and the transfer hub's download table).
  static void setThumbFetchForTesting(ThumbFetch fetch);
  static void setDownloadCheckForTesting(std::function<bool(const QString& key)> check);

 private:
  enum class LoadState { Idle, Loading, Finished };
  // What the progress observers read on the posting thread (the key, under the mutex), and the
  // item, which only the GUI thread touches; late completions hold it weakly.
  struct ProgressShared {
    std::mutex mutex;
    QString fileKey;  // empty: nothing matches
    QPointer<IMMessageVideoItem> item;
  };

  bool isOwnRow() const;
  bool isOwnRowFromThisDevice() const;
  bool keyIsDownloading(const QString& key) const;
  void refreshSharedFileKey();
  // On the posting thread: the object's key against the item's; a match goes to the GUI thread.
  static void forwardProgress(const std::weak_ptr<ProgressShared>& shared, const platform::Notification& notification,
                              const QString& keyName);
  static void postProgress(const std::weak_ptr<ProgressShared>& shared, double progress);
  void applyProgress(double progress);
  void buildParts();
  void layoutLabels();
  void showTransferring();
  void showFailed();
  void showIdle();

  // Loading (IMMessageVideoItemLoad.cpp).
  void thumbnailLoaded(const QImage& image);
  void becomeExpiredPlaceholder();
  void readThumbnailFile(const QString& path, const QString& key);
  void fetchThumbnail();
  void finishFetch(const std::optional<QByteArray>& data, int result, const QString& text);

  QImage image_;
  LoadState loadState_ = LoadState::Idle;
  std::shared_ptr<ProgressShared> progressShared_;
  platform::NotificationCenter::ObserverToken downloadObserver_ = 0;
  platform::NotificationCenter::ObserverToken uploadObserver_ = 0;
  std::unique_ptr<Parts> parts_;
  std::unique_ptr<MessageItemView> cacheView_;
};
