#pragma once
// The bubble of an album message (kind 9): one message carrying several photos or GIFs, each an
// AlbumMedia record, laid out as a grid of tiles (AlbumMediaView), two to a row, the last one of
// an odd count as wide as the grid, a single photo filling the whole bubble. Each tile loads its
// picture from memory, disk or the file server; a photo removed by an administrator, or one that
// can no longer be had, is covered. A forwarded album shows its forwarded line over the top of
// the grid. On request every tile's reactions, sending marks and selection mark are refreshed.
// Clicks on a tile go to the delegate (the chat view).
//
// One load per photo runs at a time and its result is kept: rebuilding the grid (a width change,
// the chat view coming on screen) reuses pictures already loaded, waits for loads under way and
// does not repeat loads that ended without a picture. GUI thread only.
#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include "ui/cells/AlbumMediaView.h"
#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMMessagePhotoItemView.h"
#include "ui/cells/RichText.h"

class AlbumMedia;
class IMMessageAlbumItem;
class MessageProtocol;

// What the album item needs of its chat view; an operation left as it is does nothing (or, for
// the tooltip, answers none).
class IMMessageAlbumItemDelegate {
 public:
  virtual ~IMMessageAlbumItemDelegate() = default;
  virtual void mediaViewLeftClickMedia(const std::shared_ptr<AlbumMedia>& /*media*/, IMMessageAlbumItem* /*item*/) {}
  virtual void mediaViewRightClickMedia(const std::shared_ptr<AlbumMedia>& /*media*/, IMMessageAlbumItem* /*item*/,
                                        int /*mediaIndex*/) {}
  virtual void mediaViewFeedbackButtonClickMedia(const std::shared_ptr<AlbumMedia>& /*media*/,
                                                 IMMessageAlbumItem* /*item*/) {}
  virtual void mediaViewFeedbackResultClickMedia(const std::shared_ptr<AlbumMedia>& /*media*/,
                                                 IMMessageAlbumItem* /*item*/) {}
  // The tooltip of the photo's reactions; none when the chat view gives none.
  virtual std::optional<QString> mediaViewGetFeedbackTooltipMedia(const std::shared_ptr<AlbumMedia>& /*media*/,
                                                                  IMMessageAlbumItem* /*item*/) {
    return std::nullopt;
  }
};

namespace albumview {

// The album's content: the dimmed rounded container, the grid 2 points inside it with the tiles,
// and the forwarded strip over the grid's top.
class AlbumGridView : public MessageItemView {
 public:
  QSizeF size;
  QRectF gridFrame;
  QList<std::shared_ptr<AlbumMediaView>> tiles;
  std::optional<photoview::ForwardBand> maskView;  // grid coordinates
  bool maskHidden = false;

  void paint(QPainter& painter, const QRectF& rect) const override;
  bool mouseEvent(const CellMouseEvent& event) override;
  Qt::CursorShape cursorAt(const QPointF& pos) const override;
  QString toolTipAt(const QPointF& pos) const override;
  bool isAnimating() const override;

 private:
  AlbumMediaView* tileAt(const QPointF& gridPos) const;
  QPointer<AlbumMediaView> hovered_;
};

}  // namespace albumview

class IMMessageAlbumItem : public IMMessageItem, public AlbumMediaViewDelegate {
  Q_OBJECT

 public:
  static constexpr double kCornerRadius = 16;
  static constexpr double kGridInset = 2;
  static double imageH() { return 150; }
  static double imagePanding() { return 1; }

  IMMessageAlbumItem();
  ~IMMessageAlbumItem() override;

  std::shared_ptr<MessageProtocol> chat;
  // In album order, removed ones included. Replace through the member and call resetView().
  QList<std::shared_ptr<AlbumMedia>> medias;
  std::optional<RichText> forwardDisplayString;
  bool selectMode = false;
  bool isCountingMode = false;

  // The chat view, held as long as `owner` lives.
  void setDelegate(IMMessageAlbumItemDelegate* delegate, QObject* owner);
  IMMessageAlbumItemDelegate* delegate() const;

  MessageItemView* mediaView() override;
  const MessageItemView* builtMediaView() const override;
  QSizeF mediaViewDisplaySize() override;
  void clearCachedMediaViews() override;
  // Drops the grid and its tiles after the media list changed.
  void resetView();

  // Loads a tile's picture; true when a picture is shown or on its way.
  bool doLoadImage(const std::shared_ptr<AlbumMedia>& media, AlbumMediaView& tile);
  void doLoadGIFImage(const std::shared_ptr<AlbumMedia>& media, AlbumMediaView& tile, const QJsonObject& payload);
  // Refreshes every tile's cover, reactions, sending marks and selection mark; `selectObjects`
  // are the records the user has selected, in order.
  void reloadMediaView(const QList<std::shared_ptr<MessageProtocol>>& selectObjects);
  // The picture of the media's tile; null when the media is not in the album or has no tile.
  QImage getImageByAlbumMedia(const std::shared_ptr<AlbumMedia>& media) const;

  // The tiles' frames in a grid of the size, for `count` photos: inside the grid whatever the
  // count and the grid's size.
  static QList<QRectF> tileFrames(qsizetype count, const QSizeF& gridSize);

  const albumview::AlbumGridView* cacheView() const { return cacheView_.get(); }
  const QList<std::shared_ptr<AlbumMediaView>>& cacheMediaViews() const { return cacheMediaViews_; }

  // AlbumMediaViewDelegate
  void onMediaViewLeftClick(AlbumMediaView* view) override;
  void onMediaViewRightClick(AlbumMediaView* view) override;
  void onMediaViewFeedbackButtonClick(AlbumMediaView* view) override;
  void onMediaViewFeedbackResultButtonClick(AlbumMediaView* view) override;

 private:
  enum class LoadState { Idle, Running, Done, Failed };
  // What one photo's loads reached, kept across rebuilds of the grid.
  struct MediaLoad {
    std::shared_ptr<AlbumMedia> media;  // keeps the key's address from being reused
    LoadState thumb = LoadState::Idle;
    LoadState gif = LoadState::Idle;
    bool shown = false;  // what the ended load answered
    QImage image;
    foundation::AnimatedPicturePtr gifImage;
  };

  void buildView();
  int indexOfTile(const AlbumMediaView* view) const;
  AlbumMediaView* tileOf(const AlbumMedia* media) const;
  MediaLoad& loadOf(const std::shared_ptr<AlbumMedia>& media);
  void pruneLoads();
  void applyImage(const AlbumMedia* media, const QImage& image);
  void applyGif(const AlbumMedia* media, const foundation::AnimatedPicturePtr& gif);

  IMMessageAlbumItemDelegate* delegate_ = nullptr;
  QPointer<QObject> delegateOwner_;
  std::unique_ptr<albumview::AlbumGridView> cacheView_;
  QList<std::shared_ptr<AlbumMediaView>> cacheMediaViews_;
  QHash<const AlbumMedia*, MediaLoad> loads_;
};
