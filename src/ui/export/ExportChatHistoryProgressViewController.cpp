/*
 * Stores an export request, waits on a single-shot timer, then has the view model write the file
 * and turns its callbacks into label, bar and alert updates. setupInfoWithChatList fills the three
 * optionals and arms the timer; startExport takes a new run number and installs both callbacks
 * before it calls exportChatHistory. The callbacks hop to the main queue and end in applyProgress
 * or applyEnd, which drop a report whose run number is no longer current. The end of an export and
 * a cancel both stop the spinner and emit the close signal; the widget does not hide itself here.
 */
#include "ui/export/ExportChatHistoryProgressViewController.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/export/ExportChatHistoryViewModel.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "ui/export/ExportKeys.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/shell/ProgressIndicatorView.h"

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 200;
constexpr int kSpinnerSide = 32;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 36;
constexpr qreal kCornerRadius = 8;
// userInfo key of the main window's alert request: the text.
const QString kAlertMessageKey = QStringLiteral("msg");

QLabel* makeLabel(QWidget* parent, int pixelSize) {
  auto* label = new QLabel(parent);
  label->setFont(DefaultStyle::systemFont(pixelSize));
  label->setAlignment(Qt::AlignCenter);
  QPalette palette = label->palette();
  // The local variable has the same name as the namespace; name lookup before :: skips variables,
  // so palette::mainText() still finds the function.
  palette.setColor(QPalette::WindowText, palette::mainText());
  label->setPalette(palette);
  return label;
}

}  // namespace

// Multiplies before dividing, in 64 bits, so that a large count does not overflow an int. The
// fraction is cut, not rounded: 2 of 3 gives 200 / 3 = 66, and 100 appears only once count reaches
// total. A total of zero gives 0 instead of a division by zero.
int ExportChatHistoryProgressViewController::progressPercent(int count, qsizetype total) {
  return total > 0 ? int(qint64(count) * 100 / total) : 0;
}

QString ExportChatHistoryProgressViewController::progressText(int count, qsizetype total) {
  return QString::number(progressPercent(count, total)) + QStringLiteral(" %");
}

ExportChatHistoryProgressViewController::ExportChatHistoryProgressViewController(QWidget* parent)
    : QWidget(parent), viewModel_(std::make_shared<ExportChatHistoryViewModel>()) {
  setObjectName(QStringLiteral("ExportChatHistoryProgressViewController"));
  startTimer_ = new QTimer(this);
  startTimer_->setSingleShot(true);
  startTimer_->setInterval(kStartDelayMs);
  connect(startTimer_, &QTimer::timeout, this, &ExportChatHistoryProgressViewController::startExport);
  setupUi();
}

ExportChatHistoryProgressViewController::~ExportChatHistoryProgressViewController() = default;

QSize ExportChatHistoryProgressViewController::sizeHint() const {
  return QSize(kWidth, kHeight);
}

// Runs once, from the constructor. It ends with resetProgress, which needs the label, the bar and
// the spinner to exist.
void ExportChatHistoryProgressViewController::setupUi() {
  widgetcolors::fillWindow(this, palette::windowBackground());
  progressIndicator_ = new ProgressIndicatorView(this);
  progressIndicator_->setFixedSize(kSpinnerSide, kSpinnerSide);
  loadingTitleLabel_ = makeLabel(this, 15);
  loadingTitleLabel_->setText(foundation::localized(exportkeys::kLoadingTextKey));
  progressBar_ = new QProgressBar(this);
  // The same scale as progressPercent, so its result goes into setValue unchanged.
  progressBar_->setRange(0, 100);
  progressBar_->setTextVisible(false);
  progressBar_->setFixedHeight(6);
  // The track colour follows a literal # and so must be bare hex digits, while QColor::name()
  // brings its own #. The 3 px radius is half the bar's height, which rounds the ends fully.
  progressBar_->setStyleSheet(
      QStringLiteral("QProgressBar { border: none; border-radius: 3px; background: #%1; }"
                     " QProgressBar::chunk { border-radius: 3px; background: %2; }")
          .arg(QString::fromLatin1(DNMR_HEX_PROGRESS_TRACK), DefaultStyle::bubbleColorGreen4().name()));
  progressLabel_ = makeLabel(this, 12);

  cancelButtonView_ = new foundation::LayerView(this);
  cancelButtonView_->setLayerBorderWidth(1);
  cancelButtonView_->setLayerBorderColor(palette::buttonBorder());
  cancelButtonView_->setLayerCornerRadius(kCornerRadius);
  cancelButtonView_->setFixedSize(kButtonWidth, kButtonHeight);
  cancelTitleLabel_ = makeLabel(cancelButtonView_, 14);
  cancelTitleLabel_->setText(foundation::localized(exportkeys::kCancelTextKey));
  auto* button = new CursorButton(cancelButtonView_);
  button->setFlat(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
  cancelButton_ = button;
  auto* grid = new QGridLayout(cancelButtonView_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(cancelTitleLabel_, 0, 0);
  // Same cell as the caption: the button, created later, lies on top and takes the clicks, and its
  // transparent style lets the text show through.
  grid->addWidget(cancelButton_, 0, 0);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 24, 32, 24);
  layout->setSpacing(10);
  layout->addWidget(progressIndicator_, 0, Qt::AlignHCenter);
  layout->addWidget(loadingTitleLabel_);
  layout->addWidget(progressBar_);
  layout->addWidget(progressLabel_);
  layout->addStretch(1);
  layout->addWidget(cancelButtonView_, 0, Qt::AlignHCenter);
  connect(cancelButton_, &QPushButton::clicked, this, &ExportChatHistoryProgressViewController::onCancelAction);

  resetProgress();
}

void ExportChatHistoryProgressViewController::resetProgress() {
  progressLabel_->setText(QStringLiteral("0 %"));
  progressBar_->setValue(0);
  progressIndicator_->startAnimation();
}

// The sheet is reused, so the figures of the previous export are cleared each time it appears.
void ExportChatHistoryProgressViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  resetProgress();
}

bool ExportChatHistoryProgressViewController::isStartPending() const {
  return startTimer_->isActive();
}

// Checks all three before storing any, so an incomplete request leaves the stored values and a
// pending start as they were. Starting an active QTimer restarts it: a second request within the
// delay replaces the first and waits the full 2000 ms again.
void ExportChatHistoryProgressViewController::setupInfoWithChatList(const std::optional<ChatHistoryList>& chatList,
                                                                    const std::optional<QString>& chatRoomName,
                                                                    const std::optional<QString>& fileURL) {
  if (!chatList || !chatRoomName || !fileURL) return;
  chatList_ = chatList;
  chatRoomName_ = chatRoomName;
  fileURL_ = fileURL;
  startTimer_->start();
}

void ExportChatHistoryProgressViewController::startExport() {
  if (!chatList_ || !chatRoomName_ || !fileURL_) return;
  // The writer reports on its queue; each report carries the export it belongs to.
  const quint64 run = ++run_;
  // From here on a cancel has a file to delete and a queue to stop, not just a timer.
  exporting_ = true;
  QPointer<ExportChatHistoryProgressViewController> self(this);
  // The outer lambda runs on the writer's queue and touches no widget; the QPointer is tested only
  // inside the main-queue block, where the sheet may already be gone.
  viewModel_->onExportProgress = [self, run](int count) {
    platform::DispatchQueue::main()->async([self, run, count] {
      if (self) self->applyProgress(run, count);
    });
  };
  viewModel_->onExportChatHistoryEnd = [self, run](const QString& error, const QString&) {
    platform::DispatchQueue::main()->async([self, run, error] {
      if (self) self->applyEnd(run, error);
    });
  };
  viewModel_->exportChatHistory(*chatList_, *chatRoomName_, *fileURL_);
}

// The empty-list check covers the size used as the total below. With 200 messages, a count of 50
// shows "25 %" and sets the bar to 25.
void ExportChatHistoryProgressViewController::applyProgress(quint64 run, int count) {
  if (run != run_ || !chatList_ || chatList_->isEmpty()) return;
  progressLabel_->setText(progressText(count, chatList_->size()));
  progressBar_->setValue(progressPercent(count, chatList_->size()));
}

void ExportChatHistoryProgressViewController::applyEnd(quint64 run, const QString& error) {
  if (run != run_) return;
  // Cleared before the signal goes out, so a slot that asks isExporting() already sees the export
  // as ended.
  exporting_ = false;
  progressIndicator_->stopAnimation();
  Q_EMIT closeExportChatHisotryProgressViewController();
  const QString file = QDir::toNativeSeparators(fileURL_.value_or(QString()));
  // Done, and where the file is; or, as the writer removed what it could not finish, why there
  // is no file.
  const QString message = error.isEmpty()
                              ? platform::stringWithFormat(foundation::localized(exportkeys::kExportedTextKey), file)
                              : platform::stringWithFormat(foundation::localized(exportkeys::kWriteFailedTextKey),
                                                           file + QStringLiteral(" (") + error + QStringLiteral(")"));
  platform::NotificationCenter::defaultCenter().post(foundation::kPopupNormalAlertNotification, {},
                                                     {{kAlertMessageKey, message}});
}

// Handles three states: waiting, writing, and neither. In the last one it only stops the spinner
// and asks to be closed.
void ExportChatHistoryProgressViewController::onCancelAction() {
  if (startTimer_->isActive()) {
    // Not started: nothing was written, and an earlier export at that path stays.
    startTimer_->stop();
  } else if (exporting_) {
    exporting_ = false;
    // Reports already queued for the GUI thread now fail the run check, so no second close signal
    // and no alert follow a cancel.
    ++run_;
    if (const std::optional<QString>& file = viewModel_->exportFileURL()) QFile::remove(*file);
    viewModel_->operationQueue().cancelAllOperations();
  }
  progressIndicator_->stopAnimation();
  Q_EMIT closeExportChatHisotryProgressViewController();
}
