#pragma once
// The feedback page: a comment of up to 200 characters, up to three screenshots and one short
// video, sent with the account's log files. Submitting converts the video to MP4 (the bar's first
// half), then uploads the comment and the attachments (its second half) under a modal progress
// window with Cancel. The page is the settings window's.
//
// Files: SettingFeedbackViewController.cpp the layout, the slots and the file panels;
// SettingFeedbackViewControllerSend.cpp submitting, the conversion, the upload, cancelling and
// the screenshot encoding.
//
// Everything here runs on the GUI thread; reading files, pictures and videos, the conversion and
// the upload run elsewhere and come back holding the page weakly.
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "core/api/calls/FileServerCalls.h"
#include "core/transfer/VideoExportSession.h"
#include "ui/feedback/FeedBackProgressViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

namespace api {
class UploadTask;
}
class BVStyleButton;
class FeedbackTextView;
class FeedbackThumbImageView;
class QLabel;
class QScrollArea;

class SettingFeedbackViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  static constexpr int kScreenshotCount = 3;
  // Free bytes the caches volume needs before a video may be chosen (100 MiB).
  static constexpr quint64 kVideoFreeSpaceBytes = 104857600;
  // A video this long or longer (whole seconds) is refused.
  static constexpr qint64 kVideoSecondsLimit = 122;
  static constexpr double kJpegCompressionFactor = 0.8;
  static inline const QString kVideoFileName = QStringLiteral("feedback.mp4");
  static inline const QString kScreenshotNameFormat = QStringLiteral("screenshot%d.jpg");

  // An open panel for one file: its prompt (the OK button's text) and the file types it offers.
  struct FilePanel {
    QString prompt;
    QStringList fileTypes;
  };
  using UploadProgress = std::function<void(qint64 sent, qint64 total)>;
  using UploadCompletion = std::function<void(qint64 code, const std::optional<QJsonObject>& reply)>;
  // What the page uses of other subsystems. An unset service is the program's own: the caches
  // volume's free space, a file dialog, the log manager's zip-and-upload, the sign-in manager's
  // feedback upload and the media manager's MP4 conversion.
  struct Services {
    std::function<quint64()> freeDiskspace;
    // Calls back on the GUI thread with the chosen file, or not at all when the user cancels.
    std::function<void(QWidget* page, const FilePanel& panel, std::function<void(const QString& path)> chosen)>
        openPanel;
    std::function<void()> uploadLogs;
    std::function<std::shared_ptr<api::UploadTask>(const QString& comment,
                                                   const QList<api::FeedbackAttachment>& attachments,
                                                   UploadProgress progress, UploadCompletion completion)>
        upload;
    std::function<VideoExportSession::Ptr(const QUrl& video, const QString& path, VideoExportSession::Progress,
                                          VideoExportSession::Completion)>
        convert;
  };

  explicit SettingFeedbackViewController(QWidget* parent = nullptr);
  ~SettingFeedbackViewController() override;

  void setServices(Services services);

  // --- The form ---
  FeedbackTextView* textView() const { return textView_; }
  FeedbackThumbImageView* imageView(int index) const { return imageViews_.at(index); }
  FeedbackThumbImageView* videoView() const { return videoView_; }
  BVStyleButton* submitButton() const { return submitButton_; }
  QScrollArea* scrollView() const { return scrollView_; }
  const QList<QImage>& screenshots() const { return screenshots_; }
  const QUrl& videoURL() const { return videoURL_; }
  // The running conversion and upload (null when none), and the progress window and its content
  // while it is open.
  const VideoExportSession::Ptr& converter() const { return converter_; }
  const std::shared_ptr<api::UploadTask>& uploadTask() const { return uploadTask_; }
  CustomTittleWindowController* progressWindow() const { return progressWindow_; }
  FeedBackProgressViewController* progressViewController() const { return progressViewController_; }

  // Which slots show and what they hold, from the chosen screenshots and video.
  void reloadImageViewUI();
  // Empties the form and scrolls it to its top.
  void resetAll();

  // --- Screenshot encoding ---
  // JPEG bytes at compression factor 0.8, a picture with alpha flattened on white first; empty
  // (logged) when the picture cannot be encoded.
  static QByteArray getCompressedImageData(const QImage& image);
  // The picture drawn over white, at full opacity.
  static QImage convertPNGToJPEG(const QImage& image);
  // "%.2f %@" with "B", "KB", "MB", "GB", divided by 1024 while above 1024.
  static QString humanReadableSize(double bytes);

  // Only one pop-up at a time: no alert while another alert or the progress window is up.
  using DNMRAlertBaseViewController::showAlert;
  void showAlert(const QString& message) override;

  QSize sizeHint() const override { return {560, 680}; }

 public Q_SLOTS:
  void submitBtnAction();
  // FeedbackThumbImageViewDelegate
  void userClickUpInside(FeedbackThumbImageView* view);
  // FeedBackProgressViewControllerDelegate
  void feedBackProgressViewControllerDidCancelAction();

 private:
  void setupUi();
  const Services& services() const { return services_; }
  void openPhoto();
  void openVideo();
  void takeVideo(const QUrl& url, qint64 seconds, const QImage& firstFrame);
  void convertVideoWithURL(const QUrl& url);
  void sendFeedBackToServer();
  void startUpload(const QList<api::FeedbackAttachment>& attachments);
  void uploadFinished(qint64 code);
  void openProgressViewController();
  void closeProgressViewController();
  void cancelUpload();
  void cancelConverter();

  Services services_;
  QScrollArea* scrollView_ = nullptr;
  FeedbackTextView* textView_ = nullptr;
  std::array<FeedbackThumbImageView*, kScreenshotCount> imageViews_{};
  FeedbackThumbImageView* videoView_ = nullptr;
  BVStyleButton* submitButton_ = nullptr;

  QList<QImage> screenshots_;
  QUrl videoURL_;
  QImage videoThumb_;
  VideoExportSession::Ptr converter_;
  std::shared_ptr<api::UploadTask> uploadTask_;
  QPointer<CustomTittleWindowController> progressWindow_;
  QPointer<FeedBackProgressViewController> progressViewController_;
  // The comment being sent, trimmed at Submit.
  QString comment_;
  // Counts submissions and cancels: work that comes back for an older one is dropped.
  quint64 sendGeneration_ = 0;
};
