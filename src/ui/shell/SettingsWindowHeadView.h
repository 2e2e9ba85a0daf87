#pragma once
// The head band of the drawn-title windows: a centred title text in the band at the top of the
// view, painted "fafafa". The view itself fills its window and lies behind the content; below
// the band it paints nothing (the window's own colour shows through).
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;

class SettingsWindowHeadView : public QWidget {
  Q_OBJECT

 public:
  // The label starts with the text of "setting_tittle".
  explicit SettingsWindowHeadView(const QRect& frame, QWidget* parent = nullptr);
  ~SettingsWindowHeadView() override;

  void setupTitle(const QString& title);
  QLabel* titleLabel() const { return titleLabel_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void setupUi();

  QLabel* titleLabel_ = nullptr;
};
