#pragma once
// The lifetime row of the chat-room settings panels: a title, a description and a framed time
// button with the current value; a custom length shows "custom" with the exact length on a
// second line. With isSetFreqeuency the row shows a speaking-frequency limit instead, whose
// never value reads "Unlimited". The owner sets the texts, the button's tag and the handler
// every time it configures the row. GUI thread.
#include <QLabel>
#include <functional>

#include "ui/foundation/DefaultTableCellView.h"

class CursorButton;

class ChatroomSettingKeepChatHistoryCellView : public DefaultTableCellView {
  Q_OBJECT

 public:
  explicit ChatroomSettingKeepChatHistoryCellView(QWidget* parent = nullptr);

  // Reuse: not a frequency row, every text empty.
  void prepareForReuse();
  // Shows a length in seconds; a value without a duration text changes nothing.
  void updateTimeLabelWithInterval(qint64 seconds);
  // Reports the time button (its tag tells two such rows apart) when a handler is set.
  void onTimeBtn();
  void setContentBottom(int points);

  bool isSetFreqeuency = false;
  // The row belongs to an anonymous group (set by the group management panel).
  bool isAnonymous = false;
  // chatroomSettingTimeButtonDidClick(sender:)
  std::function<void(CursorButton* sender)> chatroomSettingTimeButtonDidClick;

  QWidget* contentView = nullptr;
  QLabel* titleLabel = nullptr;
  QLabel* descLabel = nullptr;
  QWidget* timeBtnView = nullptr;
  QLabel* arrowImgView = nullptr;
  QLabel* timeLabel = nullptr;
  CursorButton* timeBtn = nullptr;
  QLabel* customTimeLabel = nullptr;
};
