#pragma once
// The bar that shows one pinned message above a chat's messages. The chat views keep one bar
// per row of their pin list and switch all rows between three forms: folded (pin icon, number
// of pins, the message text, arrow down), expanded (message text over a sender-and-date line,
// close button) and tip (a thin last row with a short text and an arrow up). The bar only
// reports its two buttons; what they do is the host's business.
//
// Children are laid out from frames the way the bar's layouts are written: y counts upwards
// from the bar's bottom edge. The bar converts to Qt's top-down frames itself, and keeps each
// child's distance from the bottom and its resizing rule (fixed left margin, fixed right margin
// or stretching with the width) when the bar is resized.
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QWidget>

#include "ui/chat/PinMsgLabel.h"

class QLabel;

namespace foundation {
class LayerView;
}

class PinMsgView : public QWidget {
  Q_OBJECT

 public:
  // Interface-text keys of the hosts: the tip row's title, and the alert when a pin's message
  // is no longer stored.
  static inline const QString kDontShowAgainTextKey = QStringLiteral("Don't show again");
  static inline const QString kPinMessageNotFoundTextKey = QStringLiteral("Unable to find the message for this pin.");

  // Forms (`type`); any value other than folded or expanded is the tip form.
  static constexpr int kTypeFolded = 0;
  static constexpr int kTypeExpanded = 1;
  static constexpr int kTypeTip = 2;
  // The two heights of an expanded bar: one line of text, or two.
  static constexpr double kExpandedHeight = 70;
  static constexpr double kExpandedTallHeight = 90;
  static constexpr double kTipHeight = 32;

  // Builds the bar at the frame in the folded form; noramlHeight is the frame's height.
  PinMsgView(const QRect& frame, double foldedHeight, QWidget* parent = nullptr);
  ~PinMsgView() override;

  // Creates and lays out the children (done by the constructor).
  void initialize();

  int type() const { return type_; }
  // Stores the form and lays it out: 0 folded with the count shown, 1 expanded, anything else
  // the tip; the count is hidden in the last two.
  void setType(int type);
  // Lays out the folded (true) or the expanded (false) form from the current frames and texts.
  void typeFolded(bool folded);
  void typeTip();

  // The expanded height (70 or 90) a pin with the text needs in a bar of the width. The text is
  // measured at the width the bar's own expanded layout gives its title, so that the host's row
  // and the bar agree. A null or empty text needs 70.
  static double getNeedHeightByText(const QString& text, double maxWidth);
  // The title's width in the folded and expanded forms of a bar of the width.
  static double titleWidthForBarWidth(double barWidth);

  // The row of this pin in the host's list, set by the host (-1 until then).
  int indexPath() const { return indexPath_; }
  void setIndexPath(int row) { indexPath_ = row; }
  double noramlHeight() const { return noramlHeight_; }
  double foldedHeight() const { return foldedHeight_; }

  QLabel* icon() const { return icon_; }
  PinMsgLabel* countLabel() const { return countLabel_; }
  PinMsgLabel* titleLabel() const { return titleLabel_; }
  PinMsgLabel* subTitleLabel() const { return subTitleLabel_; }
  foundation::LayerView* subTitleBGView() const { return subTitleBGView_; }
  QPushButton* leftButton() const { return leftButton_; }
  QPushButton* rightButton() const { return rightButton_; }
  foundation::LayerView* separatorLine() const { return separatorLine_; }

  // A child's frame in the bar's bottom-up coordinates (y from the bar's bottom edge).
  QRectF bottomUpFrame(const QWidget* child) const;

 public Q_SLOTS:
  void onLeftButton(QPushButton* button);
  void onRightButton(QPushButton* button);

 Q_SIGNALS:
  // The delegate operations (PinMsgViewDelegate): a click on the left or the right button.
  void pinMsgViewOnLeftButton(PinMsgView* view, QPushButton* button);
  void pinMsgViewOnRightButton(PinMsgView* view, QPushButton* button);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setFrame(QWidget* child, double x, double y, double width, double height);
  void setChildY(QWidget* child, double y);
  void setChildHeight(QWidget* child, double height);
  void centreVertically(QWidget* child);
  void setBarHeight(double height);
  // Moves and stretches the children for a change of the bar's size since the last layout.
  void applyResizing();
  void setRightImage(const QString& name);
  void layoutTitleRow();

  int type_ = kTypeFolded;
  int indexPath_ = -1;
  double noramlHeight_ = 0;
  double foldedHeight_ = 0;
  QSize laidOutSize_;

  QLabel* icon_ = nullptr;
  PinMsgLabel* countLabel_ = nullptr;
  PinMsgLabel* titleLabel_ = nullptr;
  PinMsgLabel* subTitleLabel_ = nullptr;
  foundation::LayerView* subTitleBGView_ = nullptr;
  QPushButton* leftButton_ = nullptr;
  QPushButton* rightButton_ = nullptr;
  foundation::LayerView* separatorLine_ = nullptr;
};
