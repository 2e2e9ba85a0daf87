/*
 * Lays out the feedback form and manages what the user attaches to it. The lists screenshots_ and
 * videoURL_ with videoThumb_ hold the choices, and reloadImageViewUI derives the slots from them,
 * so code that changes a choice calls it afterwards. A click on a slot either removes its content
 * or opens a file panel. The chosen file is read off the GUI thread, and its result is stored back
 * on the GUI thread if the page still exists.
 */
#include "ui/feedback/SettingFeedbackViewController.h"

#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/TextKeys.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/feedback/FeedbackLabels.h"
#include "ui/feedback/FeedbackTextView.h"
#include "ui/feedback/FeedbackThumbImageView.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/ImageExtensions.h"
#include "ui/foundation/OffGuiThread.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr int kSlotSide = 96;
constexpr int kMargin = 32;

using feedbacklabels::textLabel;

// The panel's file types as name patterns: type identifiers by their extensions, bare
// extensions as they are.
QString nameFilter(const QStringList& fileTypes) {
  // A type missing from this table is taken as an extension itself. For example, public.jpeg and
  // mov together give "(*.jpg *.JPG *.jpeg *.JPEG *.mov *.MOV)".
  static const QHash<QString, QStringList> byIdentifier{
      {QStringLiteral("public.jpeg"), {QStringLiteral("jpg"), QStringLiteral("jpeg")}},
      {QStringLiteral("public.png"), {QStringLiteral("png")}},
      {QStringLiteral("com.microsoft.bmp"), {QStringLiteral("bmp")}},
      {QStringLiteral("public.tiff"), {QStringLiteral("tif"), QStringLiteral("tiff")}}};
  QStringList patterns;
  for (const QString& type : fileTypes) {
    for (const QString& extension : byIdentifier.value(type, {type})) {
      // Both spellings are listed because name matching can be case-sensitive, depending on the
      // file system.
      patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
    }
  }
  return QStringLiteral("(%1)").arg(patterns.join(QLatin1Char(' ')));
}

void openFileDialog(QWidget* page, const SettingFeedbackViewController::FilePanel& panel,
                    std::function<void(const QString&)> chosen) {
  auto* dialog = new QFileDialog(page->window(), QString(), QString(), nameFilter(panel.fileTypes));
  // Nobody keeps the dialog pointer, so the dialog has to delete itself when it closes.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setLabelText(QFileDialog::Accept, panel.prompt);
  // The page is the connection's context, so a page destroyed first is not called. Cancelling
  // emits no fileSelected, so chosen then never runs.
  QObject::connect(dialog, &QFileDialog::fileSelected, page,
                   [chosen = std::move(chosen)](const QString& path) { chosen(path); });
  // Window-modal and asynchronous: the GUI thread keeps running while it is open.
  dialog->open();
}

}  // namespace

SettingFeedbackViewController::SettingFeedbackViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  // The slots must exist before reloadImageViewUI walks through them.
  setupUi();
  reloadImageViewUI();
}

SettingFeedbackViewController::~SettingFeedbackViewController() {
  // The child widgets are destroyed later, by the QWidget base, when this class's members are
  // already gone. Disconnecting now keeps a late signal of theirs from reaching a half-destroyed
  // page.
  textView_->disconnect(this);
  for (FeedbackThumbImageView* view : imageViews_) view->disconnect(this);
  videoView_->disconnect(this);
  // The progress window is application-modal and is not created as a child of this page, so it
  // would otherwise stay up and block the other windows.
  closeProgressViewController();
}

void SettingFeedbackViewController::setServices(Services services) {
  services_ = std::move(services);
}

void SettingFeedbackViewController::setupUi() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scrollView_ = new QScrollArea(this);
  scrollView_->setFrameShape(QFrame::NoFrame);
  // The page follows the viewport's width, which is why the horizontal scroll bar can be off.
  scrollView_->setWidgetResizable(true);
  scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scrollView_);

  auto* page = new QWidget;
  page->setAutoFillBackground(true);
  QPalette palette = page->palette();
  // The local variable and the namespace share a name. Before "::" the compiler looks up only
  // namespaces and types, so both uses resolve.
  palette.setColor(QPalette::Window, palette::windowBackground());
  page->setPalette(palette);
  // The viewport gets the same colour, so no other background shows where the page does not cover
  // it.
  scrollView_->viewport()->setPalette(palette);

  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(kMargin, 24, kMargin, 24);
  column->setSpacing(12);
  const QString heading = platform::stringWithFormat(foundation::localized(QStringLiteral("title_feedback_top")),
                                                     foundation::localized(QStringLiteral("app_name")));
  column->addWidget(textLabel(heading, 20, DNMR_HEX_MAIN_TEXT, page));

  auto* frame = new QFrame(page);
  frame->setObjectName(QStringLiteral("feedbackTextFrame"));
  // The selector names this one frame; a plain QFrame rule would also put the border on
  // QFrame-based widgets inside it.
  frame->setStyleSheet(QStringLiteral("QFrame#feedbackTextFrame { border: 1px solid #" DNMR_HEX_MUTED_TEXT
                                      "; border-radius: 12px; background: transparent; }"));
  frame->setFixedHeight(150);
  auto* frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(8, 6, 8, 6);
  textView_ = new FeedbackTextView(frame);
  textView_->setPlaceHolderString(foundation::localized(QStringLiteral("msg_feedback_plase_holder")));
  frameLayout->addWidget(textView_);
  column->addWidget(frame);

  column->addSpacing(8);
  column->addWidget(
      textLabel(foundation::localized(QStringLiteral("title_feedback_image")), 20, DNMR_HEX_MAIN_TEXT, page));
  auto* slots = new QHBoxLayout;
  slots->setSpacing(12);
  for (int i = 0; i < kScreenshotCount; ++i) {
    auto* view = new FeedbackThumbImageView(page);
    view->setFixedSize(kSlotSide, kSlotSide);
    // The screenshot slots and the video slot share one handler, which tells them apart by the
    // pointer sent along.
    connect(view, &FeedbackThumbImageView::userClickUpInside, this, &SettingFeedbackViewController::userClickUpInside);
    // Slot i shows screenshots_[i]; userClickUpInside relies on the same numbering.
    imageViews_[i] = view;
    slots->addWidget(view);
  }
  slots->addStretch(1);
  column->addLayout(slots);

  column->addSpacing(8);
  auto* videoTitle = new QHBoxLayout;
  videoTitle->setSpacing(8);
  videoTitle->addWidget(
      textLabel(foundation::localized(QStringLiteral("title_feedback_video")), 20, DNMR_HEX_MAIN_TEXT, page), 0,
      Qt::AlignBottom);
  QLabel* limit =
      textLabel(foundation::localized(QStringLiteral("title_feedback_video_limit")), 12, DNMR_HEX_INK_FAINT, page);
  videoTitle->addWidget(limit, 1, Qt::AlignBottom);
  column->addLayout(videoTitle);
  videoView_ = new FeedbackThumbImageView(page);
  videoView_->setFixedSize(kSlotSide, kSlotSide);
  connect(videoView_, &FeedbackThumbImageView::userClickUpInside, this,
          &SettingFeedbackViewController::userClickUpInside);
  column->addWidget(videoView_, 0, Qt::AlignLeft);

  column->addSpacing(16);
  submitButton_ = new BVStyleButton(page);
  submitButton_->setupStyle(2, foundation::localized(QStringLiteral("btn_submit")));
  submitButton_->setFixedSize(200, 40);
  connect(submitButton_, &QAbstractButton::clicked, this, &SettingFeedbackViewController::submitBtnAction);
  column->addWidget(submitButton_, 0, Qt::AlignHCenter);
  column->addStretch(1);

  // The page was created without a parent, and the scroll area takes ownership of it here.
  scrollView_->setWidget(page);
  scrollView_->verticalScrollBar()->setValue(0);
}

void SettingFeedbackViewController::reloadImageViewUI() {
  const qsizetype count = screenshots_.size();
  for (int i = 0; i < kScreenshotCount; ++i) {
    FeedbackThumbImageView* view = imageViews_[i];
    // The chosen ones, then one empty slot to add to, the rest hidden.
    view->setThumbImage(i < count ? screenshots_.at(i) : QImage());
    // With one screenshot, slot 0 holds it, slot 1 is the empty one and slot 2 is hidden. With
    // three, no empty slot is left.
    view->setVisible(i <= count);
  }
  // The URL decides whether the slot counts as filled; the thumbnail alone does not.
  videoView_->setThumbImage(videoURL_.isEmpty() ? QImage() : videoThumb_);
}

void SettingFeedbackViewController::resetAll() {
  textView_->clear();
  screenshots_.clear();
  videoURL_.clear();
  videoThumb_ = QImage();
  // Runs after the choices are cleared, leaving one empty screenshot slot and an empty video slot.
  reloadImageViewUI();
  scrollView_->verticalScrollBar()->setValue(0);
}

void SettingFeedbackViewController::userClickUpInside(FeedbackThumbImageView* view) {
  if (view == videoView_) {
    // A filled video slot is emptied by a click, so replacing a video takes two clicks: one to
    // remove it and one to choose another.
    if (!videoURL_.isEmpty()) {
      videoURL_.clear();
      videoThumb_ = QImage();
      reloadImageViewUI();
    } else {
      openVideo();
    }
    return;
  }
  for (int i = 0; i < kScreenshotCount; ++i) {
    if (imageViews_[i] != view) continue;
    // The slot just past the last screenshot is the empty one. With two chosen, slot 2 opens the
    // panel, while slot 0 drops its picture and the second one moves up into its place.
    if (i == screenshots_.size()) {
      openPhoto();
    } else if (i < screenshots_.size()) {
      screenshots_.removeAt(i);
      reloadImageViewUI();
    }
    return;
  }
}

void SettingFeedbackViewController::openPhoto() {
  const FilePanel panel{foundation::localized(foundation::textkey::kSelect),
                        {QStringLiteral("public.jpeg"), QStringLiteral("public.png"),
                         QStringLiteral("com.microsoft.bmp"), QStringLiteral("public.tiff")}};
  QPointer<SettingFeedbackViewController> weakSelf(this);
  const auto chosen = [weakSelf](const QString& path) {
    // Decoding a large picture takes time, so only the finished image comes back to the GUI
    // thread. The limit is checked again there, because the list may have changed since the panel
    // opened.
    foundation::runOffGuiThread([path] { return foundation::readPictureFile(path); },
                                [weakSelf](const QImage& image) {
                                  // A file that is no picture is not added; nor one beyond the three slots.
                                  if (!weakSelf || image.isNull() || weakSelf->screenshots_.size() >= kScreenshotCount)
                                    return;
                                  weakSelf->screenshots_.append(image);
                                  weakSelf->reloadImageViewUI();
                                });
  };
  if (services_.openPanel) {
    services_.openPanel(this, panel, chosen);
  } else {
    openFileDialog(this, panel, chosen);
  }
}

void SettingFeedbackViewController::openVideo() {
  QPointer<SettingFeedbackViewController> weakSelf(this);
  // The function is copied out of services_ here, so the worker thread need not touch the page.
  const std::function<quint64()> freeSpace =
      services_.freeDiskspace ? services_.freeDiskspace : [] { return MiscUtil::getFreeDiskspace(); };
  // The free space is checked before the panel opens, so the user does not pick a file only to be
  // turned away for lack of room.
  foundation::runOffGuiThread(freeSpace, [weakSelf](quint64 free) {
    if (!weakSelf) return;
    // Exactly 104857600 free bytes is enough; one byte less raises the alert.
    if (free < kVideoFreeSpaceBytes) {
      weakSelf->showAlert(foundation::localized(QStringLiteral("msg_storage_alert")));
      return;
    }
    const FilePanel panel{foundation::localized(foundation::textkey::kSend),
                          {QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("3gp")}};
    const auto chosen = [weakSelf](const QString& path) {
      const QUrl url = QUrl::fromLocalFile(path);
      platform::DispatchQueue::global()->async([weakSelf, url] {
        const qint64 seconds = DNMRMediaFileManager::durationFromURL(url);
        // The frame is read only for a video takeVideo will accept; for a longer one the null
        // image is never looked at.
        const QImage frame = seconds < kVideoSecondsLimit ? DNMRMediaFileManager::thumbnailImageFromURL(url) : QImage();
        // The form's fields belong to the GUI thread, so the results are handed over there, and
        // the page is checked for only at that point.
        platform::DispatchQueue::main()->async([weakSelf, url, seconds, frame] {
          if (weakSelf) weakSelf->takeVideo(url, seconds, frame);
        });
      });
    };
    if (weakSelf->services_.openPanel) {
      weakSelf->services_.openPanel(weakSelf, panel, chosen);
    } else {
      openFileDialog(weakSelf, panel, chosen);
    }
  });
}

void SettingFeedbackViewController::takeVideo(const QUrl& url, qint64 seconds, const QImage& firstFrame) {
  // 121 seconds passes and 122 is refused. The refusal returns before a field is changed, so the
  // form stays as it was.
  if (seconds >= kVideoSecondsLimit) {
    showAlert(foundation::localized(QStringLiteral("title_feedback_video_limit")));
    return;
  }
  videoURL_ = url;
  // A video whose first frame cannot be read still fills its slot, so a click removes it.
  if (firstFrame.isNull()) {
    // A small non-null picture is enough, since reloadImageViewUI passes it on just as it would a
    // real frame.
    videoThumb_ = QImage(16, 9, QImage::Format_RGB32);
    videoThumb_.fill(Qt::black);
  } else {
    videoThumb_ = firstFrame;
  }
  reloadImageViewUI();
}
