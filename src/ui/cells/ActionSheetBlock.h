#pragma once
// The bot buttons under a bot's text message, painted as a block of the text bubble: a top line,
// then one full-width button per action (the first six), separated by 1-point lines. The info is
// the message's "reply_markup" object; only its "actions" list is read, each action's "label"
// is the button text (an action without one gets an empty button; a longer one than a preview
// keeps shows its start), and a pressed button hands its own action object back, found by the
// button's position, so that buttons with the same label never stand for each other.
#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class IMActionSheetView;

class IMActionSheetViewDelegate {
 public:
  virtual ~IMActionSheetViewDelegate() = default;
  virtual void messageCellActionSheetView(IMActionSheetView* view, const QJsonObject& action) = 0;
};

class IMActionSheetView {
 public:
  static constexpr int kMostButtons = 6;

  void setInfo(const QJsonObject& info);
  const QJsonObject& info() const { return info_; }
  bool isHidden() const { return hidden_; }
  IMActionSheetViewDelegate* delegate = nullptr;
  // Set by the owner, in its coordinates (origin top-left).
  QRectF frame;

  void paint(QPainter& painter) const;
  // The button under a point of the owner's coordinates; -1 for none.
  int buttonAt(const QPointF& pos) const;
  // A press at the point: sends the action of the button under it; true when one was hit.
  bool click(const QPointF& pos);
  // The labels of the buttons shown, in order.
  QStringList buttonTitles() const { return titles_; }

  static double viewRequiredHeightWithInfo(const QJsonObject& info, double maxWidth);
  static double viewRequiredWidthWithInfo(const QJsonObject& info, double maxWidth);
  static double getButtonHeightWithTitle(const QString& title, double maxWidth);
  // The bounding rectangle of the text in the 14-point system font wrapped to width - 16 (a word
  // wider than that breaks inside it).
  static QRectF getStringHeight(const QString& title, double maxWidth);

 private:
  QList<QRectF> buttonRects() const;

  QJsonObject info_;
  bool hidden_ = true;
  QStringList titles_;
  QList<QJsonObject> actions_;  // by button position
};
