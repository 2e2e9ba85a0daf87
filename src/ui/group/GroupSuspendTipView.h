#pragma once
// What a suspended group shows in place of its input: one centred line over a light bar with a
// separator along its top.
#include <QWidget>

class QLabel;

class GroupSuspendTipView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 80;

  explicit GroupSuspendTipView(QWidget* parent = nullptr);
  ~GroupSuspendTipView() override;
  QLabel* label() const { return label_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* label_ = nullptr;
};
