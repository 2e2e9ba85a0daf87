#pragma once
// The floating date shown over the top of the message list while the user scrolls: white 12-pt
// text on a rounded dark pill reaching 8 pt beyond the text on either side. The chat view sets
// its text and shows or hides it.
#include <QPointer>
#include <QWidget>

class QLabel;

namespace foundation {
class LayerView;
}

class IMDateTipView : public QWidget {
  Q_OBJECT

 public:
  // The pill's reach beyond the label, left and right.
  static constexpr int kLabelInset = 8;
  static constexpr int kCornerRadius = 12;
  // Height of the label (and of the pill), so the corner radius rounds its ends.
  static constexpr int kLabelHeight = 24;
  // The tip's place over the message table: this far below its top, in a band the table keeps
  // above its rows (the tip's height and as much again of space around it), so it covers no row.
  static constexpr int kTopGap = 8;
  static constexpr int kTableTopBand = kTopGap + kLabelHeight + kTopGap / 2;

  explicit IMDateTipView(QWidget* parent = nullptr);
  ~IMDateTipView() override;

  // The label and the pill stay centred in the tip, the label as wide as its text.
  void setText(const QString& text);
  QString text() const;

  QLabel* dateLabel() const { return dateLabel_; }
  QWidget* view() const { return view_; }
  foundation::LayerView* topLabelBGView() const { return topLabelBGView_; }

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The one-time look of the label and its background.
  void awakeFromNib();
  void layoutLabel();

  QWidget* view_ = nullptr;
  QPointer<QLabel> dateLabel_;
  foundation::LayerView* topLabelBGView_ = nullptr;
};
