#pragma once
// The red warning bar of the main window: a fixed phishing warning, a capsule that hides the
// bar for the rest of the day, and a close button. Closing is the host's job: both buttons
// send alertTipViewClose(), the one of the capsule after storing the date.
#include <QRect>
#include <QString>
#include <QWidget>

class CursorButton;
class QLabel;

class AlertTipView : public QWidget {
  Q_OBJECT

 public:
  // Standard user-defaults key (application-wide): the date and time the user last chose to hide
  // the tip for the day.
  static inline const QString kDontShowIllegalAlertKey = QStringLiteral("dont_show_illegalAlert");
  // Interface-text keys.
  static inline const QString kPhishingWarningTextKey =
      QStringLiteral("Phishing Warning: Be careful with money transactions online. Protect yourself from scams");
  static inline const QString kDontShowAgainTodayTextKey = QStringLiteral("Don't show again today");

  explicit AlertTipView(QWidget* parent = nullptr);
  explicit AlertTipView(const QRect& frame, QWidget* parent = nullptr);
  ~AlertTipView() override;

  QLabel* alertIconView() const { return alertIconView_; }
  QLabel* contentLabel() const { return contentLabel_; }
  QWidget* dontShowAgainTodayView() const { return dontShowAgainTodayView_; }
  QLabel* dontShowAgainLabel() const { return dontShowAgainLabel_; }
  CursorButton* closeButton() const { return closeButton_; }

 public Q_SLOTS:
  // Close button: tells the host to close; nothing is stored.
  void onCloseButton();
  // The capsule: stores the current network date under kDontShowIllegalAlertKey, then tells
  // the host to close.
  void onDontShowAgainButton();

 Q_SIGNALS:
  // The delegate operation (AlertTipViewDelegate): the tip wants to close.
  void alertTipViewClose();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupUi();

  QLabel* alertIconView_ = nullptr;
  QLabel* contentLabel_ = nullptr;
  QWidget* dontShowAgainTodayView_ = nullptr;
  QLabel* dontShowAgainLabel_ = nullptr;
  CursorButton* closeButton_ = nullptr;
};

namespace foundation {
// The host's rule for showing the tip: true while a hide-for-the-day date is stored and fewer
// than 2 calendar days (local calendar) lie between it and `now` (seconds since 1970), so the
// tip stays hidden for the rest of that day and the whole next one.
bool isAlertTipHiddenForDay(double now);
}  // namespace foundation
