// Submitting the feedback form: the conversion, the upload, the progress window and Cancel; and
// the screenshots' JPEG encoding.
#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <cmath>

#include "core/api/UploadTask.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/feedback/FeedBackProgressViewController.h"
#include "ui/feedback/FeedbackTextView.h"
#include "ui/feedback/SettingFeedbackViewController.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/WindowPresent.h"

namespace {

// uploadFinished shows no alert for this code.
constexpr qint64 kCancelledCode = -999;
// Codes other than this one and kCancelledCode are reported to the user as a failure.
constexpr qint64 kSuccessCode = 1;

}  // namespace

void SettingFeedbackViewController::showAlert(const QString& message) {
  // The message is dropped, not queued. Code that ends a submission must therefore call
  // closeProgressViewController before it shows its result.
  if (progressWindow_) return;
  DNMRAlertBaseViewController::showAlert(message);
}

void SettingFeedbackViewController::submitBtnAction() {
  // Nothing new while a submission is under way.
  if (progressWindow_) return;
  // A comment of blanks alone counts as empty and is refused before any window opens.
  const QString comment = textView_->string().trimmed();
  if (comment.isEmpty()) {
    showAlert(foundation::localized(QStringLiteral("msg_feedback_nil")));
    return;
  }
  comment_ = comment;
  // Raised before the work starts, because the steps below capture the new number to recognise
  // their own submission.
  ++sendGeneration_;
  openProgressViewController();
  // With a video, the upload starts from the conversion's success callback; without one it starts
  // right away.
  if (!videoURL_.isEmpty()) {
    convertVideoWithURL(videoURL_);
  } else {
    sendFeedBackToServer();
  }
}

void SettingFeedbackViewController::convertVideoWithURL(const QUrl& url) {
  cancelConverter();
  const QString target = DNMRMediaFileManager::getTempPathForFileName(kVideoFileName);
  QPointer<SettingFeedbackViewController> weakSelf(this);
  const quint64 generation = sendGeneration_;
  // Tells whether the page still exists and its submission is still the same one. If this one is
  // number 4, Cancel raises the counter to 5 and later callbacks carrying 4 are ignored.
  const auto current = [weakSelf, generation] { return weakSelf && weakSelf->sendGeneration_ == generation; };
  // Copied on the GUI thread, so the worker does not read services_ from the page.
  decltype(services_.convert) convert = services_.convert;
  if (!convert) convert = &DNMRMediaFileManager::convertVideoToMP4;
  // Set on the GUI thread once the export has reported its end.
  auto ended = std::make_shared<bool>(false);
  // Deleting the old file and starting the export touch the disk: off the GUI thread.
  platform::DispatchQueue::global()->async([current, weakSelf, url, target, convert, ended] {
    // Each submission uses the same file name, so the result of an earlier one may still be there.
    // A failed removal is only logged, and the conversion is tried anyway.
    if (QFile::exists(target) && !QFile::remove(target)) DLogWarn("delete feedback video fail %@", target);
    VideoExportSession::Ptr session = convert(
        url, target,
        [current, weakSelf](double fraction) {
          // Conversion fills the bar from 0 to 50, so a fraction of 0.5 shows as 25.
          platform::DispatchQueue::main()->async([current, weakSelf, fraction] {
            if (current() && weakSelf->progressViewController_)
              weakSelf->progressViewController_->updateProgressValue(fraction * 50);
          });
        },
        [current, weakSelf, ended](bool success) {
          platform::DispatchQueue::main()->async([current, weakSelf, ended, success] {
            *ended = true;
            // A cancelled submission has closed its window already and tells nothing.
            if (!current()) return;
            // The finished export is let go before the next step, so a Cancel during the upload
            // has no old session to stop.
            weakSelf->converter_.reset();
            if (success) {
              // The upload reads the converted file, so it may start only after the export reports
              // success.
              weakSelf->sendFeedBackToServer();
              return;
            }
            weakSelf->closeProgressViewController();
            weakSelf->showAlert(foundation::localized(QStringLiteral("msg_feedback_fail")));
          });
        });
    // The session is known only after convert returns, and by then the export may already have
    // posted its end. In that case ended is true when this block runs, and storing the session
    // would leave a finished one in converter_.
    platform::DispatchQueue::main()->async([current, weakSelf, session, ended] {
      if (!current()) {
        // Cancelled before the export was known here: stop it now.
        if (session) session->cancel();
        return;
      }
      if (!session) {
        // No export could start: it will never report.
        weakSelf->closeProgressViewController();
        weakSelf->showAlert(foundation::localized(QStringLiteral("msg_feedback_fail")));
        return;
      }
      // An export that has already ended is not held.
      if (!*ended) weakSelf->converter_ = session;
    });
  });
}

void SettingFeedbackViewController::sendFeedBackToServer() {
  // The logs are sent on their own path; their result is not waited for and does not affect the
  // feedback.
  if (services_.uploadLogs) {
    services_.uploadLogs();
  } else {
    DNMRLogManager::instance()->zipArchiveAndUploadDDLogFileToServer();
  }
  // This is the converted copy, not the file the user chose. It belongs to this submission because
  // convertVideoWithURL has just succeeded whenever videoURL_ is set.
  const QString videoPath =
      videoURL_.isEmpty() ? QString() : DNMRMediaFileManager::getTempPathForFileName(kVideoFileName);
  // The worker gets its own list, so it does not share screenshots_ with the GUI thread.
  const QList<QImage> screenshots = screenshots_;
  QPointer<SettingFeedbackViewController> weakSelf(this);
  const quint64 generation = sendGeneration_;
  // Reading the video and encoding the screenshots run off the GUI thread.
  foundation::runOffGuiThread(
      [videoPath, screenshots] {
        QList<api::FeedbackAttachment> attachments;
        if (!videoPath.isEmpty()) {
          QFile video(videoPath);
          if (video.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = video.readAll();
            if (!bytes.isEmpty()) attachments.append({bytes, kVideoFileName});
          }
        }
        // The number in the name comes from the position in the form. If the second of three
        // cannot be encoded, screenshot1.jpg and screenshot3.jpg are sent.
        for (qsizetype i = 0; i < screenshots.size(); ++i) {
          const QByteArray jpeg = getCompressedImageData(screenshots.at(i));
          if (!jpeg.isEmpty())
            attachments.append({jpeg, platform::stringWithFormat(kScreenshotNameFormat, static_cast<int>(i + 1))});
        }
        return attachments;
      },
      [weakSelf, generation](const QList<api::FeedbackAttachment>& attachments) {
        // A Cancel while the files were being read has changed the counter, so no upload starts.
        if (weakSelf && weakSelf->sendGeneration_ == generation) weakSelf->startUpload(attachments);
      });
}

void SettingFeedbackViewController::startUpload(const QList<api::FeedbackAttachment>& attachments) {
  QPointer<SettingFeedbackViewController> weakSelf(this);
  const quint64 generation = sendGeneration_;
  const auto current = [weakSelf, generation] { return weakSelf && weakSelf->sendGeneration_ == generation; };
  // The upload fills the bar's second half, whether or not a conversion came first.
  if (progressViewController_) progressViewController_->updateProgressValue(50);
  UploadProgress progress = [current, weakSelf](qint64 sent, qint64 total) {
    // A total of zero or less gives no usable fraction and would make the division below
    // meaningless.
    if (!current() || !weakSelf->progressViewController_ || total <= 0) return;
    const double fraction = std::clamp(static_cast<double>(sent) / static_cast<double>(total), 0.0, 1.0);
    // Maps the upload onto 50 to 100: 30 of 40 bytes is 0.75 and shows as 87.5.
    weakSelf->progressViewController_->updateProgressValue((fraction * 0.5 + 0.5) * 100);
  };
  UploadCompletion completion = [current, weakSelf](qint64 code, const std::optional<QJsonObject>&) {
    // Queued on the GUI thread, so even a completion that fires during the upload call is handled
    // after uploadTask_ has been assigned below. Handled earlier, its reset would be overwritten
    // by the finished task.
    platform::DispatchQueue::main()->async([current, weakSelf, code] {
      if (current()) weakSelf->uploadFinished(code);
    });
  };
  if (services_.upload) {
    uploadTask_ = services_.upload(comment_, attachments, std::move(progress), std::move(completion));
  } else {
    uploadTask_ = LoginManager::instance().sendFeedbackToServer(QString(), comment_, attachments, progress,
                                                                std::move(completion));
  }
}

void SettingFeedbackViewController::uploadFinished(qint64 code) {
  uploadTask_.reset();
  // Must come before the alerts below, which showAlert swallows while progressWindow_ is set.
  closeProgressViewController();
  if (code == kCancelledCode) return;
  if (code == kSuccessCode) {
    showAlert(foundation::localized(QStringLiteral("msg_feedback_succes")));
    // Only success empties the form; after a failure the comment and attachments stay for another
    // try.
    resetAll();
    return;
  }
  showAlert(foundation::localized(QStringLiteral("msg_feedback_fail")));
}

void SettingFeedbackViewController::feedBackProgressViewControllerDidCancelAction() {
  // Whatever is still under way for this submission reports to nobody.
  ++sendGeneration_;
  cancelUpload();
  cancelConverter();
  closeProgressViewController();
}

void SettingFeedbackViewController::cancelUpload() {
  if (uploadTask_) uploadTask_->cancel();
  // Dropping the pointer makes a second call harmless and lets uploadTask() report that nothing is
  // running.
  uploadTask_.reset();
}

void SettingFeedbackViewController::cancelConverter() {
  // May be called with no conversion held, as convertVideoWithURL does before it starts a new one.
  if (converter_) converter_->cancel();
  converter_.reset();
}

void SettingFeedbackViewController::openProgressViewController() {
  auto* content = new FeedBackProgressViewController;
  connect(content, &FeedBackProgressViewController::feedBackProgressViewControllerDidCancelAction, this,
          &SettingFeedbackViewController::feedBackProgressViewControllerDidCancelAction);
  auto* window = new CustomTittleWindowController(QString());
  window->setWindowModality(Qt::ApplicationModal);
  window->setContentViewController(content);
  // Cancel is the one way out: the window has no close button of its own.
  if (window->closeButton()) window->closeButton()->hide();
  // Both pointers are set before the window is shown, since progressWindow_ is what blocks a
  // second submission and other alerts.
  progressWindow_ = window;
  progressViewController_ = content;
  windowpresent::present(window, this, windowpresent::Place::Centre);
}

void SettingFeedbackViewController::closeProgressViewController() {
  CustomTittleWindowController* window = progressWindow_;
  // Disconnected first, so that closing the window cannot come back as a Cancel.
  if (progressViewController_) progressViewController_->disconnect(this);
  // Cleared at once although the window is deleted later, so an alert requested right after this
  // call is let through.
  progressWindow_ = nullptr;
  progressViewController_ = nullptr;
  if (!window) return;
  window->closeWindow();
  // This may run inside the Cancel signal of the window's own content, where deleting the sender
  // immediately would leave it running on freed memory.
  window->deleteLater();
}

// --- Screenshot encoding ---

QString SettingFeedbackViewController::humanReadableSize(double bytes) {
  static const char* const units[] = {"B", "KB", "MB", "GB"};
  int unit = 0;
  // The comparison is strict: 1024 stays "1024.00 B", while 1536 becomes "1.50 KB". Division stops
  // at GB, so larger sizes show as a big number of GB.
  while (bytes > 1024 && unit < 3) {
    bytes /= 1024;
    ++unit;
  }
  return platform::stringWithFormat("%.2f %@", bytes, QString::fromLatin1(units[unit]));
}

QImage SettingFeedbackViewController::convertPNGToJPEG(const QImage& image) {
  QImage flat(image.size(), QImage::Format_RGB32);
  // A null or empty picture, or a failed allocation, ends here; the caller takes the null result
  // as a failure.
  if (flat.isNull()) return QImage();
  // A new QImage holds undefined pixels, so white must be laid down before anything is drawn over
  // it. Half-transparent black then comes out as a middle grey.
  flat.fill(Qt::white);
  QPainter painter(&flat);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setOpacity(1.0);
  painter.drawImage(0, 0, image);
  // The painter has to let go of the image before it is handed to the caller.
  painter.end();
  return flat;
}

QByteArray SettingFeedbackViewController::getCompressedImageData(const QImage& image) {
  if (image.isNull()) {
    DLogWarn("Failed to get image data");
    return QByteArray();
  }
  // JPEG stores no alpha, so only pictures that have a channel for it need the extra drawing pass.
  QImage bitmap = image.hasAlphaChannel() ? convertPNGToJPEG(image) : image;
  if (bitmap.isNull()) {
    DLogWarn("Failed to create bitmap representation");
    return QByteArray();
  }
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  // Gives quality 80. Rounding guards against a product a hair below 80, which a plain cast would
  // cut to 79.
  writer.setQuality(static_cast<int>(std::lround(kJpegCompressionFactor * 100)));
  if (!writer.write(bitmap) || data.isEmpty()) {
    DLogWarn("Compression failed");
    return QByteArray();
  }
  // The first size is that of the decoded pixels in memory, not of the file the user chose, so the
  // drop looks larger than the saving on disk.
  DLogInfo("screenshot %@ -> %@", humanReadableSize(static_cast<double>(image.sizeInBytes())),
           humanReadableSize(static_cast<double>(data.size())));
  return data;
}
