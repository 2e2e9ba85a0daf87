#pragma once
// One photo tile of an album bubble, painted by the album's grid: the picture (aspect fill; a GIF
// picks its frame from the frame clock when painted), the cover of a photo an administrator
// removed or that cannot be loaded, the small reaction pill, the retry and in-progress marks of
// a photo still being sent, the selection mark with its number, and a more button its owner may
// show. Clicks go to the delegate: left and right presses on the tile, and the two buttons of
// the reaction pill. GUI thread only.
#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <memory>

#include "ui/cells/IMTableCellViewParts.h"
#include "ui/cells/MessageItemView.h"
#include "ui/foundation/AnimatedPicture.h"

class AlbumMediaView;
class IMTableCellFeedbackView;
class QPainter;

// What a tile tells its owner; an operation left as it is does nothing.
class AlbumMediaViewDelegate {
 public:
  virtual ~AlbumMediaViewDelegate() = default;
  virtual void onMediaViewLeftClick(AlbumMediaView* /*view*/) {}
  virtual void onMediaViewRightClick(AlbumMediaView* /*view*/) {}
  virtual void onMediaViewFeedbackButtonClick(AlbumMediaView* /*view*/) {}
  virtual void onMediaViewFeedbackResultButtonClick(AlbumMediaView* /*view*/) {}
  virtual void onMediaViewMoreButtonClick(AlbumMediaView* /*view*/) {}
};

class AlbumMediaView : public QObject {
  Q_OBJECT

 public:
  static constexpr double kMarkSide = 40;
  static constexpr double kSelectSide = 20;
  static constexpr double kBarHeight = 24;

  // The picture view.
  struct ThumbView {
    QImage image;
    foundation::AnimatedPicturePtr gif;
  };
  // The cover over the picture, with its text.
  struct Cover {
    bool hidden = true;
    QColor background;
    cells::CellLabel adminDeleteLabel;
  };
  // The round dark in-progress view with its animated cancel mark ("icon_mark_video_cancel_80",
  // played by the frame clock from the latest reloadInprogressView()).
  struct InProgressView {
    bool hidden = true;
    QRectF frame;
    QColor background;
    foundation::AnimatedPicturePtr animation;
  };

  AlbumMediaView();
  ~AlbumMediaView() override;

  // Where the tile lies in the grid; setFrame places its parts.
  const QRectF& frame() const { return frame_; }
  void setFrame(const QRectF& frame);

  ThumbView thumImageView;
  Cover beAdminDeleteView;
  IMTableCellFeedbackView& jsqFeedbackView() { return *feedbackView_; }
  const IMTableCellFeedbackView& jsqFeedbackView() const { return *feedbackView_; }
  bool feedbackHidden = false;
  // The shade shown over the tile's foot while the pointer is over the reaction pill.
  bool feedbackOverlayShown = false;
  cells::CellImage redoImageView;
  InProgressView inProgressImageView;
  cells::CellImage selectedImageView;
  cells::CellLabel selectedLabel;
  cells::CellButton moreButton;

  // Shows the picture (aspect fill) and keeps it.
  void setImage(const QImage& image);
  // Shows the GIF; its first frame becomes the kept picture.
  void setGifImage(const foundation::AnimatedPicturePtr& gif);
  const QImage& cacheImage() const { return cacheImage_; }
  // Starts the in-progress animation again.
  void reloadInprogressView();
  // Numbered mark with the number (counting and selected), ticked box (selected) or empty box.
  void setSelected(bool selected, bool isCountingMode, int serialNumber);

  void setDelegate(AlbumMediaViewDelegate* delegate) { delegate_ = delegate; }
  AlbumMediaViewDelegate* delegate() const { return delegate_; }

  // Paints the tile at its frame (the painter is in the grid's coordinates).
  void paint(QPainter& painter) const;
  // Mouse events in the tile's own coordinates; true when the tile took the event.
  bool mouseEvent(const CellMouseEvent& event);
  QString toolTipAt(const QPointF& pos) const;
  Qt::CursorShape cursorAt(const QPointF& pos) const;
  bool isAnimating() const;

 Q_SIGNALS:
  // Something drawn changed: the album repaints.
  void needsDisplay();

 private:
  void layoutParts();
  void setBarHovered(bool hovered);
  bool barAt(const QPointF& pos) const;

  QRectF frame_;
  QImage cacheImage_;
  std::unique_ptr<IMTableCellFeedbackView> feedbackView_;
  bool barHovered_ = false;
  AlbumMediaViewDelegate* delegate_ = nullptr;
};
