#pragma once
// The reaction bar: one badge per reaction type with its emoji and count, drawn under a message
// bubble (normal style) or as a pill on an album photo tile (small style). Like the cell's other
// parts it is painted by its host, which hands it its frame, its hover and its clicks; its own
// parts (the badge container, the reaction button, the click target over the pill) are frames
// in the bar's coordinates.
//
// Normal style: only displays; incoming rows fill 44-point slots from the left, outgoing rows
// from the right, always in ascending type order read left to right; the emoji come from the
// catalogue (IMFeedbackEmoji.h), each badge added on a later turn of the GUI thread. Small style:
// the first two types with their counts, a "more" icon after them for three or more, a click
// target over the pill and a reaction button shown while hovered (when `enableFeedback`).
//
// The delegate is whoever connects to the four delegate signals; a signal nobody connected is
// not sent. GUI thread only.
#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "ui/cells/IMFeedbackEmoji.h"

class QPainter;

class IMTableCellFeedbackView : public QObject {
  Q_OBJECT

 public:
  // A count label: "%d" of the count, system font of 10 points in "03071A", centred.
  struct CountLabel {
    QRectF frame;
    QString text;
    bool hidden = false;
    QColor textColor;
    int fontSize = 10;
  };
  struct Badge {
    QString type;
    QRectF imageFrame;
    QString imageName;  // "" when the type has no picture
    QImage image;       // null until the picture is known
    CountLabel label;
  };
  // The badges' container of the latest layout (bar coordinates).
  struct ContentView {
    QRectF frame;
    QColor backgroundColor;
    double cornerRadius = 10;
    QList<Badge> badges;
    std::optional<QRectF> moreIconFrame;  // small style, three types or more
    QString toolTip;                      // null: none
    bool inTree = true;
  };
  struct Button {
    QRectF frame;
    bool hidden = true;
    bool inTree = false;
    QImage image;
  };

  explicit IMTableCellFeedbackView(QObject* parent = nullptr);
  ~IMTableCellFeedbackView() override;

  // The bar's frame in its host; the content view fills it.
  QRectF frame;
  bool asOutgoing = false;
  bool isSmallStyle = false;
  bool enableFeedback = false;
  void setAppliesViewAsOutgoing(bool outgoing) { asOutgoing = outgoing; }
  void setEnableFeedback(bool enable) { enableFeedback = enable; }

  // Entries {"Type": key, "Count": value} of the counts whose value is 1 or more, except type
  // "4", sorted by type as text ("10" before "2").
  void setupEmojiInfo(const QVariantMap& counts);
  const QList<QVariantMap>& emojiInfoList() const { return emojiInfoList_; }
  // Builds the badges for the list, by style (a new container each call).
  void layoutEmojiInfo();
  void layoutFeedbackButton();
  void layoutSmallEmojiInfo();
  // The container's tooltip; a null text clears it.
  void setupTooltop(const QString& toolTip);
  // Takes the container and the reaction button out of the bar (they are kept).
  void clearSubView();

  const std::optional<ContentView>& cacheContentView() const { return cacheContentView_; }
  // Made on first use.
  Button& feedbackButton();
  Button& resultButton();

  // The count label's width for a count: 15 up to 9, 20 to 99, 25 to 999, 30 to 9,999, else 20.
  static double countLabelWidth(qint64 count);
  // The width a count label is given: that of the table, or more when its text needs it.
  static double shownCountLabelWidth(qint64 count);
  static void configLabel(CountLabel& label, const QString& text);

  // Hover over the bar (the host's tracking of the bar's frame) and a click at a point of the
  // bar's coordinates; true when the click landed on a button.
  void mouseEntered();
  void mouseExited();
  bool mouseClick(const QPointF& pos);
  void onFeedbackButton();
  void onFeedbackViewFakeButton();
  QString toolTipAt(const QPointF& pos) const;
  bool hasPointingHandAt(const QPointF& pos) const;

  // Paints the bar at its frame.
  void paint(QPainter& painter) const;

 Q_SIGNALS:
  void feedBackViewDidClickFeedbackButton();
  void feedBackViewDidClickResultEmoji();
  void feedBackViewMoveinFeedbackView();
  void feedBackViewMoveoutFeedbackView();
  // Something drawn changed (a late badge or picture): the host repaints the bar.
  void needsDisplay();

 private:
  void layoutNormalEmojiInfo();
  // Queues the badges of the current container from the catalogue; false when there is none yet.
  bool addNormalBadges(quint64 generation, bool single);
  // Adds the badges once the emoji catalogue arrives (one notice at a time).
  void listenForCatalogue();
  // The left edge of entry `index`'s slot and the width of all slots (normal style).
  double slotOffset(qsizetype index) const;
  void addNormalBadge(const QString& type, quint64 generation, bool single, const cells::CatalogueEmojiList& catalogue);
  bool answers(void (IMTableCellFeedbackView::*signal)()) const;
  QRectF contentRect() const { return QRectF(QPointF(0, 0), frame.size()); }

  QList<QVariantMap> emojiInfoList_;
  std::optional<ContentView> cacheContentView_;
  std::optional<Button> feedbackButton_;
  std::optional<Button> resultButton_;
  // Bumped by each layout, so that badges of an older container are not added to a newer one.
  quint64 layoutGeneration_ = 0;
  // The normal layout found no catalogue: its badges come when the catalogue arrives.
  bool waitingForCatalogue_ = false;
};
