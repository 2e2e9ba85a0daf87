#pragma once
// The red bar of the main window that says the connection is missing or unstable, with a warning
// sign and a close button. The host decides when it shows and what it says; the close button
// only tells the host (networkTipViewTapClose), the bar never hides itself.
//
// The constructor builds the children (the bar's layout); awakeFromNib() gives them their look
// and wires the close button, and the view that places the bar calls it right after making it.
#include <QString>
#include <QWidget>

class CursorButton;
class QLabel;

class BVNetworkTipView : public QWidget {
  Q_OBJECT

 public:
  explicit BVNetworkTipView(QWidget* parent = nullptr);
  ~BVNetworkTipView() override;

  void awakeFromNib();

  void setLabelStringValue(const QString& text);

  // The inner view filling the bar: red, corner radius 12.
  QWidget* view() const { return view_; }
  CursorButton* closeButton() const { return closeButton_; }
  QLabel* tipLabel() const { return tipLabel_; }
  QLabel* imageView() const { return imageView_; }

 public Q_SLOTS:
  void onCloseButton();

 Q_SIGNALS:
  // The delegate operation (BVNetworkTipViewDelegate).
  void networkTipViewTapClose(BVNetworkTipView* tipView);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupUi();

  QWidget* view_ = nullptr;
  CursorButton* closeButton_ = nullptr;
  QLabel* tipLabel_ = nullptr;
  QLabel* imageView_ = nullptr;
  bool awoken_ = false;
};
