#pragma once
// A transient dark toast: one line of text with an optional icon on the left, gone 3 seconds
// after setupUI(). Callers make it 205 x 48, call setupUI(), add it to their view and centre it.
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;

class ToastTipView : public QWidget {
  Q_OBJECT

 public:
  // Icon types understood by setupUI(); anything else shows no icon.
  static QString iconTypeCheck() { return QStringLiteral("check"); }
  static QString iconTypeInfo() { return QStringLiteral("info"); }
  // Distance of the label from the toast's leading edge with and without an icon.
  static int labelLeadingHaveIcon() { return 50; }
  static int labelLeadingNoIcon() { return 16; }
  // How long a toast stays after setupUI(), in seconds.
  static constexpr double kDismissDelaySeconds = 3.0;

  explicit ToastTipView(const QRect& frame, QWidget* parent = nullptr);
  ~ToastTipView() override;

  // Shows the text, picks the icon ("check", "info" or none; exact match) and starts the
  // one-shot dismissal timer. Call once per toast.
  void setupUI(const QString& text, const QString& iconType);

  QWidget* view() const { return view_; }
  QLabel* notifyLabel() const { return notifyLabel_; }
  QLabel* iconImageView() const { return iconImageView_; }
  // The label's current distance from the leading edge.
  int labelLeading() const { return labelLeading_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setupUi();
  void layoutContent();
  void removeFromSuperview();

  QWidget* view_ = nullptr;
  QLabel* notifyLabel_ = nullptr;
  QLabel* iconImageView_ = nullptr;
  int labelLeading_ = labelLeadingNoIcon();
};
