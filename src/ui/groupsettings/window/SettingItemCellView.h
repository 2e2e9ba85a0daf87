#pragma once
// One entry of the settings window's list: its title, a disclosure arrow (hidden there) and the
// chosen-row drawing. A click is reported to the host. GUI thread.
#include <QLabel>
#include <functional>

#include "ui/foundation/DefaultTableCellView.h"

class SettingItemCellView : public DefaultTableCellView {
  Q_OBJECT

 public:
  explicit SettingItemCellView(QWidget* parent = nullptr);

  QLabel* itemLabel = nullptr;
  QLabel* arrowImageView = nullptr;
  // Drawn as the chosen row.
  bool isSelecting() const { return isSelecting_; }
  void setIsSelecting(bool selecting);
  std::function<void()> clicked;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool isSelecting_ = false;
  bool hover_ = false;
};
