#pragma once
// A row of the pinned-message list: holds one pinned-message bar, as wide as the row.
#include <QString>
#include <QWidget>

class PinMsgView;

class PinMsgCell : public QWidget {
  Q_OBJECT

 public:
  // A bar with the same frame and folded height; the cell takes the bar's bounds as its frame.
  PinMsgCell(const QRect& frame, double foldedHeight, QWidget* parent = nullptr);
  ~PinMsgCell() override;

  static QString reuseIdentifier() { return QStringLiteral("PinMsgCell"); }
  PinMsgView* pinMsgView() const { return pinMsgView_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  PinMsgView* pinMsgView_ = nullptr;
};
