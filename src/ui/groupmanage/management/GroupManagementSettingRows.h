#pragma once
// The plain setting rows of the group management window: a tip, a timer row (delete timer or
// speaking frequency, with a time button) and a wallpaper row (title, text, preview and a close
// button). GUI thread only.
#include <QImage>
#include <functional>

#include "ui/foundation/DefaultTableCellView.h"

class CursorButton;
class QLabel;

namespace managementrows {

class ChatroomSettingTipCellView : public DefaultTableCellView {
  Q_OBJECT

 public:
  explicit ChatroomSettingTipCellView(const QString& tip, QWidget* parent = nullptr);
  QLabel* tipLabel = nullptr;
};

class ChatroomSettingKeepChatHistoryCellView : public DefaultTableCellView {
  Q_OBJECT

 public:
  explicit ChatroomSettingKeepChatHistoryCellView(QWidget* parent = nullptr);

  QLabel* titleLabel = nullptr;
  QLabel* descLabel = nullptr;
  // Its tag (property "tag") tells the host which menu to open; hidden on a read-only row.
  CursorButton* timeBtn = nullptr;
  bool isAnonymous = false;
  // The row shows a speaking frequency (0 and the never value read "Unlimited").
  bool isSetFreqeuency = false;
  std::function<void(CursorButton* timeBtn)> timeButtonPressed;

  void updateTimeLabelWithInterval(double seconds);
  // A value that is no interval (a date); the button becomes a plain text.
  void showFixedValue(const QString& text);
  QString timeText() const;
};

class ChatroomSettingAppearanceCellView : public DefaultTableCellView {
  Q_OBJECT

 public:
  explicit ChatroomSettingAppearanceCellView(QWidget* parent = nullptr);

  QLabel* titleLabel = nullptr;
  QLabel* wallPaperLabel = nullptr;
  QLabel* preview = nullptr;
  CursorButton* closeBtn = nullptr;
  std::function<void()> closeBtnPressed;
  // A click anywhere else on the row.
  std::function<void()> rowPressed;

  void setupWallpaperImage(const QImage& image);
  void setShowCloseBtn(bool show);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace managementrows
