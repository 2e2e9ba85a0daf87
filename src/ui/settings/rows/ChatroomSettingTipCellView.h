#pragma once
// A grey notice row of the chat-room settings panels: a wrapped text on "E6E9F2" with a
// hairline 16 points above the row's bottom. GUI thread.
#include <QLabel>

#include "ui/foundation/DefaultTableCellView.h"

class ChatroomSettingTipCellView : public DefaultTableCellView {
  Q_OBJECT

 public:
  explicit ChatroomSettingTipCellView(QWidget* parent = nullptr);

  QString tip() const { return tip_; }
  // Puts the text into the label and sizes it to fit.
  void setTip(const QString& tip);
  // Reuse: the notice is emptied until the owner sets it again.
  void prepareForReuse();
  void setContentBottom(int points);

  QWidget* bgView = nullptr;
  QLabel* tipLabel = nullptr;
  QWidget* bottomLine = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeBottomLine();

  QString tip_;
};
