#pragma once
// The painted row of one card in a kanban list and in the archived-cards view: cover band (a
// palette colour or a picture), title of at most 4 lines, due-date pill (red once overdue),
// attachment and checklist counters, up to six assignee avatars in a strip that scrolls sideways,
// and the label chips wrapping into rows. No widget: the host's painted list keeps one cell per
// shown card, sizes rows with calculateCellHeightWithCard() and hands the cell wheel events,
// right clicks and clicks by hit-testing. GUI thread only.
#include <QFont>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/kanban/CardData.h"
#include "ui/kanban/BoardTagCollectionViewItem.h"
#include "ui/kanban/CardMemberViewItem.h"

class QPainter;
class QMouseEvent;
class QWheelEvent;

class CardCell {
 public:
  static constexpr double kSmallScale = 0.6;
  static constexpr double kNormalScale = 1.0;
  static constexpr int kMaxMembers = 6;
  static constexpr int kMaxTitleLines = 4;
  static constexpr int kMaxContentLines = 3;
  static constexpr double kSmallMemberSize = 18;
  static constexpr double kNormalMemberSize = 30;
  static constexpr double kMemberSpacing = 5;
  static constexpr double kTagHeight = 26;
  static constexpr double kTagSpacing = 8;
  static constexpr double kColorCoverHeight = 52;
  static constexpr double kPictureCoverHeight = 170;
  static constexpr double kCardRadius = 12;
  static constexpr double kDateRadius = 4;
  static constexpr double kSelectShift = 40;
  static constexpr double kCheckBoxSize = 20;

  // Where a point of the row falls.
  enum class Hit { None, Card, SelectBox, MemberStrip, TagStrip };
  // What became of a wheel event handed to the cell.
  enum class Wheel { PassToList, ScrolledStrip, Sideways, Dropped };

  // Gets an attachment's bytes for a cover picture; answers at once or later on the GUI thread,
  // none when the download failed. The application's is the signed-in account's download
  // servicer; tests may set their own.
  using CoverBytesFetch = std::function<void(const QString& objectID, std::optional<qint64> creatorId,
                                             std::function<void(const std::optional<QByteArray>& data)> done)>;
  static CoverBytesFetch& coverBytesFetch();

  CardCell();
  ~CardCell();
  CardCell(const CardCell&) = delete;
  CardCell& operator=(const CardCell&) = delete;

  static QString cellReuseIdentifier() { return QStringLiteral("CardCell"); }
  static double scaleFor(bool smallType) { return smallType ? kSmallScale : kNormalScale; }
  // The title font (17 × scale) and the date font (13 × scale); pixel sizes are whole.
  static QFont titleFont(bool smallType);
  static QFont dateFont(bool smallType);

  // Row height for the card at the width; reads the card only.
  static double calculateCellHeightWithCard(const CardData& card, double width, bool smallType);
  // The same height in two steps, for a host that has a set-up cell's title height: the parts
  // other than the title as the card gives them, then the row with the title's height.
  struct HeightParts {
    double date = 0;
    double file = 0;
    double member = 0;
    double tag = 0;
    double cover = 0;
  };
  static HeightParts heightParts(const CardData& card, double width, bool smallType);
  static double rowHeight(const HeightParts& parts, double titleHeight, bool smallType);
  // Height of the text wrapped at the width, of its first 4 (content form: 3) lines at most.
  static double calculateHeightWithTitle(const QString& text, const QFont& font, double width);
  static double calculateHeightWithContent(const QString& text, const QFont& font, double width);
  // Height of the label strip for the labels in the available width (0 without labels).
  static double tagStripHeight(const QList<BoardTagPtr>& tags, double availableWidth, double scale);

  // Fills the cell for the card at the row width; counts the checklist into the card when its
  // cached counts are absent. A new card (or cover) resets the strips' scroll and the picture.
  void setupWithCard(const CardDataPtr& card, double width, bool smallType);
  const CardDataPtr& card() const { return card_; }
  bool smallStyle() const { return smallStyle_; }
  // The title's height from its laid-out lines (what calculateHeightWithTitle gives).
  double titleHeight() const { return titleH_; }

  void setSelectMode(bool selectMode) { selectMode_ = selectMode; }
  bool selectMode() const { return selectMode_; }
  void setSelectedStyle(bool selected) { selected_ = selected; }
  bool selectedStyle() const { return selected_; }

  // Set by the host after each setup; may be empty.
  std::function<void(QWheelEvent* event)> didScrollHorizontally;
  std::function<void(QMouseEvent* event)> didRightClick;
  // Called when a late cover picture lands, so that the host repaints the row.
  std::function<void()> needsDisplay;

  // A wheel event over the row (viewport coordinates, row at rowRect). Sideways turns over a strip
  // that is wider than its place scroll that strip; otherwise the event's main direction decides:
  // vertical goes back to the list, sideways to didScrollHorizontally (dropped when unset).
  Wheel scrollWheel(QWheelEvent* event, const QRect& rowRect);
  void rightMouseDown(QMouseEvent* event);
  double positionAxisX() const { return positionAxisX_; }
  double positionAxisY() const { return positionAxisY_; }
  double memberScrollOffset() const { return memberOffset_; }

  Hit hitTest(const QRect& rowRect, const QPoint& point) const;
  void paint(QPainter* painter, const QRect& rowRect) const;

  // What the setup worked out, for the host and for tests.
  struct Counter {
    bool visible = false;
    QString text;
    QString iconName;
  };
  const Counter& file1() const { return file1_; }
  const Counter& file2() const { return file2_; }
  bool dateVisible() const { return dateVisible_; }
  bool overdue() const { return overdue_; }
  const QString& dateText() const { return dateText_; }
  double coverHeight() const { return coverH_; }
  // The band's colour (invalid for none) and picture (null until it arrived).
  const QColor& coverColor() const { return coverColor_; }
  const QImage& coverImage() const { return coverImage_; }
  const std::vector<CardMemberViewItem>& members() const { return members_; }

  // Places inside a row.
  QRectF cardRect(const QRect& rowRect) const;
  QRectF selectBoxRect(const QRect& rowRect) const;
  QRectF memberStripRect(const QRect& rowRect) const;
  QRectF tagStripRect(const QRect& rowRect) const;

 private:
  void setupCover();
  void coverBytesArrived(const QString& reuseKey, const std::optional<QByteArray>& data);
  void layoutTitle();
  void layoutTags();
  double memberContentWidth() const;
  void paintCover(QPainter* painter, const QRectF& card) const;
  void paintDate(QPainter* painter, const QRectF& row) const;
  void paintCounters(QPainter* painter, const QRectF& row) const;
  void paintMembers(QPainter* painter, const QRectF& strip) const;
  void paintTags(QPainter* painter, const QRectF& strip) const;

  CardDataPtr card_;
  double width_ = 0;
  bool smallStyle_ = false;
  bool selectMode_ = false;
  bool selected_ = false;
  double positionAxisX_ = 0;
  double positionAxisY_ = 0;
  double memberOffset_ = 0;

  // Heights of the parts, as the height calculation gives them.
  double titleH_ = 0;
  double dateH_ = 0;
  double fileH_ = 0;
  double memberH_ = 0;
  double tagH_ = 0;
  double coverH_ = 0;

  bool dateVisible_ = false;
  bool overdue_ = false;
  QString dateText_;
  Counter file1_;
  Counter file2_;
  QColor coverColor_;
  QImage coverImage_;
  QString coverReuseKey_;  // card id and cover id the picture was asked for
  // The title laid out once per card text, font and width.
  QTextLayout titleLayout_;
  QString titleLayoutKey_;
  double titleLayoutHeight_ = 0;
  int titleLines_ = 0;
  bool titleElided_ = false;
  QString lastLineElided_;
  std::vector<CardMemberViewItem> members_;
  std::vector<BoardTagCollectionViewItem> tags_;
  std::vector<QRectF> tagRects_;  // chips' places in the strip, at the display scale
  QImage clockImage_;
  // Icons drawn at their size once per setup, not per paint.
  QPixmap file1Icon_;
  QPixmap file2Icon_;
  std::shared_ptr<int> alive_;  // held weakly by late answers
};
