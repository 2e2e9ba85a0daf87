#pragma once
// The export options sheet: loads a room's whole history off the GUI thread, lets the user keep
// all of it or choose a period on the calendar popup, proposes a file name in a save panel and,
// once a file is chosen, closes itself and asks for the export with the kept messages
// ("D_NOTIFICATION_SHOW_EXPORT_CHAT_HISTORY_PROGRESS").
//
// The delegate (ExportChatHistoryVCDelegate) is whoever connects to the signal below. Made once
// and reused: each setRoomID() loads again. GUI thread.
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "core/export/ChatHistoryDataModel.h"
#include "platform/DispatchQueue.h"
#include "ui/shell/CustomTittleWindowController.h"

class BVGradientView;
class CursorButton;
class ExportChatHistoryViewModel;
class QLabel;
class QPushButton;

namespace foundation {
class LayerView;
}  // namespace foundation

class ExportChatHistoryViewController : public QWidget {
  Q_OBJECT

 public:
  // The save panel: proposes the name and calls `chosen` with the picked path on the GUI thread,
  // only when the user confirms. Default: a window-modal save dialog that does not block.
  using SavePanel = std::function<void(QWidget* parent, const QString& proposedName,
                                       std::function<void(const QString& path)> chosen)>;
  static void setSavePanel(SavePanel panel);

  explicit ExportChatHistoryViewController(QWidget* parent = nullptr);
  ~ExportChatHistoryViewController() override;

  void setChatRoomName(const QString& name) { chatRoomName_ = name; }
  void setIsGroup(bool isGroup) { isGroup_ = isGroup; }
  // Starts loading the room's history (with the name and kind set before).
  void setRoomID(std::optional<int> roomID);
  const QString& chatRoomName() const { return chatRoomName_; }
  bool isGroup() const { return isGroup_; }
  std::optional<int> roomID() const { return roomID_; }

  const std::optional<ChatHistoryList>& chatList() const { return chatList_; }
  const std::optional<QList<QDateTime>>& selectedDateList() const { return selectedDateList_; }
  bool isSelectAll() const { return isSelectAll_; }
  // True from setRoomID() until its history has been applied.
  bool isLoading() const { return loading_; }
  // The file name the save panel proposes for the current range; empty when nothing passes.
  QString proposedFileName() const;

  // Actions (public so that the owner and tests can trigger them as a click does).
  void onAllOptionButton();
  void onPeriodOptionButton();
  void onCalendarAction();
  void onExportAction();
  void onCancelAction();
  // The calendar popup's Done in range mode (one or two local midnights) and its Cancel.
  void singleCalendarDonePressedWithMultipleDate(const std::optional<QList<QDateTime>>& dates);
  void singleCalendarCancelPressed();

  CustomTittleWindowController* calendarWindowController() const { return calendarWindowController_; }
  CursorButton* allOptionBtn() const { return allOptionBtn_; }
  QLabel* allOptionLabel() const { return allOptionLabel_; }
  CursorButton* periodOptionBtn() const { return periodOptionBtn_; }
  QLabel* periodOptionLabel() const { return periodOptionLabel_; }
  CursorButton* calendarBtn() const { return calendarBtn_; }
  foundation::LayerView* selectedDateBackgroundView() const { return selectedDateBackgroundView_; }
  QLabel* selectedDateLabel() const { return selectedDateLabel_; }
  BVGradientView* exportActionView() const { return exportActionView_; }
  QLabel* exportActionLabel() const { return exportActionLabel_; }
  QPushButton* exportActionBtn() const { return exportActionBtn_; }
  foundation::LayerView* cancelActionView() const { return cancelActionView_; }
  QLabel* cancelActionLabel() const { return cancelActionLabel_; }
  QPushButton* cancelActionBtn() const { return cancelActionBtn_; }

  QSize sizeHint() const override;

 Q_SIGNALS:
  // ExportChatHistoryVCDelegate
  void closeExportChatHistoryViewController();

 private:
  void setupUi();
  void applyLoadedHistory(quint64 load, const ChatHistoryList& history);
  // The whole loaded history as the range, its label and the export colours.
  void selectWholeHistory();
  void setMarks(bool all);
  void showNoPeriod();
  void showRangeLabel(const QString& first, const QString& last);
  // Gradient when some message passes the range, else the single grey.
  void updateExportColours();

  QString chatRoomName_;
  bool isGroup_ = false;
  std::optional<int> roomID_;
  std::shared_ptr<ExportChatHistoryViewModel> viewModel_;
  // Loads run one at a time on this queue; the one running is the one its end answers.
  platform::DispatchQueue::Ptr loadQueue_;
  std::shared_ptr<std::atomic<quint64>> runningLoad_ = std::make_shared<std::atomic<quint64>>(0);
  std::optional<ChatHistoryList> chatList_;
  std::optional<QList<QDateTime>> selectedDateList_;
  // The last period chosen on the calendar, restored by the Period option.
  std::optional<QList<QDateTime>> periodDateList_;
  bool isSelectAll_ = true;
  bool loading_ = false;
  quint64 load_ = 0;
  QPointer<CustomTittleWindowController> calendarWindowController_;

  CursorButton* allOptionBtn_ = nullptr;
  QLabel* allOptionLabel_ = nullptr;
  CursorButton* periodOptionBtn_ = nullptr;
  QLabel* periodOptionLabel_ = nullptr;
  CursorButton* calendarBtn_ = nullptr;
  foundation::LayerView* selectedDateBackgroundView_ = nullptr;
  QLabel* selectedDateLabel_ = nullptr;
  BVGradientView* exportActionView_ = nullptr;
  QLabel* exportActionLabel_ = nullptr;
  QPushButton* exportActionBtn_ = nullptr;
  foundation::LayerView* cancelActionView_ = nullptr;
  QLabel* cancelActionLabel_ = nullptr;
  QPushButton* cancelActionBtn_ = nullptr;
};
