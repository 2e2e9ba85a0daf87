#pragma once
// A weekday title above the month calendar's day grid.
#include <QWidget>

class CalendarHeaderItem : public QWidget {
  Q_OBJECT

 public:
  explicit CalendarHeaderItem(QWidget* parent = nullptr);
  ~CalendarHeaderItem() override;

  QString str() const { return str_; }
  // Stores and shows the text.
  void setStr(const QString& str);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString str_;
};
