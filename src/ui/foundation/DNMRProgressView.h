#pragma once
// A dimmed busy overlay with a spinning indicator in its centre. It spins from creation until
// its owner hides or removes it; the content view always covers the whole overlay.
#include <QRect>
#include <QTimer>
#include <QWidget>

class DNMRProgressView : public QWidget {
  Q_OBJECT

 public:
  explicit DNMRProgressView(QWidget* parent = nullptr);
  explicit DNMRProgressView(const QRect& frame, QWidget* parent = nullptr);
  ~DNMRProgressView() override;

  QWidget* view() const { return view_; }
  // The spinning indicator.
  QWidget* indicator() const { return indicator_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupUi();
  // Keeps the content view equal to the bounds, the indicator in its centre.
  void layoutContent();
  void paintIndicator();

  QWidget* view_ = nullptr;
  QWidget* indicator_ = nullptr;
  QTimer animationTimer_;
  int phase_ = 0;  // the spoke drawn darkest
};
