#pragma once
// The export progress sheet: starts the writer 2.0 seconds after it is given the messages, the
// room name and the file, shows a spinner, a bar and the percentage, and closes itself through
// its delegate when the file is complete. Cancel drops a start still pending (nothing is written
// or deleted) or, once writing began, deletes this export's file and drops the lines not yet
// written. A writer failure closes the sheet and asks the main window for an alert naming it.
//
// The delegate (ExportChatHistoryProgressViewControllerDelegate) is whoever connects to the
// signal below. Made once and reused. GUI thread; the writer's reports arrive off it and are
// applied here.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/export/ChatHistoryDataModel.h"

class ExportChatHistoryViewModel;
class ProgressIndicatorView;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace foundation {
class LayerView;
}  // namespace foundation

class ExportChatHistoryProgressViewController : public QWidget {
  Q_OBJECT

 public:
  // The pause between the request and the start of the writing.
  static constexpr int kStartDelayMs = 2000;

  // The whole percentage of `count` messages of `total` handled, "40 %"; the bar takes its number.
  static int progressPercent(int count, qsizetype total);
  static QString progressText(int count, qsizetype total);

  explicit ExportChatHistoryProgressViewController(QWidget* parent = nullptr);
  ~ExportChatHistoryProgressViewController() override;

  // Prepares one export; nothing starts when any of the three is missing.
  void setupInfoWithChatList(const std::optional<ChatHistoryList>& chatList, const std::optional<QString>& chatRoomName,
                             const std::optional<QString>& fileURL);
  void onCancelAction();

  const std::optional<ChatHistoryList>& chatList() const { return chatList_; }
  const std::optional<QString>& chatRoomName() const { return chatRoomName_; }
  const std::optional<QString>& fileURL() const { return fileURL_; }
  ExportChatHistoryViewModel& viewModel() const { return *viewModel_; }
  // A start is waiting for its delay.
  bool isStartPending() const;
  // The writer has started and has not ended.
  bool isExporting() const { return exporting_; }

  ProgressIndicatorView* progressIndicator() const { return progressIndicator_; }
  QLabel* loadingTitleLabel() const { return loadingTitleLabel_; }
  QProgressBar* progressBar() const { return progressBar_; }
  QLabel* progressLabel() const { return progressLabel_; }
  foundation::LayerView* cancelButtonView() const { return cancelButtonView_; }
  QLabel* cancelTitleLabel() const { return cancelTitleLabel_; }
  QPushButton* cancelButton() const { return cancelButton_; }

  QSize sizeHint() const override;

 Q_SIGNALS:
  // ExportChatHistoryProgressViewControllerDelegate
  void closeExportChatHisotryProgressViewController();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void setupUi();
  void startExport();
  void applyProgress(quint64 run, int count);
  void applyEnd(quint64 run, const QString& error);
  void resetProgress();

  std::shared_ptr<ExportChatHistoryViewModel> viewModel_;
  std::optional<ChatHistoryList> chatList_;
  std::optional<QString> chatRoomName_;
  std::optional<QString> fileURL_;
  QTimer* startTimer_ = nullptr;
  bool exporting_ = false;
  // The export whose reports still count; a cancel or a new export moves on.
  quint64 run_ = 0;

  ProgressIndicatorView* progressIndicator_ = nullptr;
  QLabel* loadingTitleLabel_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QLabel* progressLabel_ = nullptr;
  foundation::LayerView* cancelButtonView_ = nullptr;
  QLabel* cancelTitleLabel_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};
