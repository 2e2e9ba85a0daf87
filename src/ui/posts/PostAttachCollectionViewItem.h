#pragma once
// One attachment as a square tile: a picture centre-cropped (optionally captioned with its name
// and size on a dark film), or any other file as its type icon with name and size; a small
// remove button, a gradient frame for the current cover, and clicks, removals and right clicks
// reported to a delegate. The host owns the attachments; the tile only shows one.
//
// A small widget rather than a painted row: its hosts show a handful (at most nine), and it needs
// hover tracking for the film, a pointing-hand cursor only while clickable and a button of its
// own. Pictures are decoded and cropped off the GUI thread; a late picture is shown only while the
// tile still waits for the same key. GUI thread only.
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/postedit/BVPostEditModel.h"

class CursorButton;
class PostAttachCollectionViewItem;

// The tile's reports, each with the tile; the host finds the attachment from it.
class PostAttachCollectionViewItemDelegate {
 public:
  virtual ~PostAttachCollectionViewItemDelegate() = default;
  virtual void onPostAttachItemRemove(PostAttachCollectionViewItem& item) = 0;
  virtual void onPostAttachItemClick(PostAttachCollectionViewItem& item) = 0;
  virtual void onPostAttachItemRightClick(PostAttachCollectionViewItem& item) = 0;
};

namespace postattach {

// A kanban card's attachment as the tile needs it (the card record lives in a later library).
struct CardFileInfo {
  QString fileName;
  std::optional<qint64> size;
  bool isImageFile = false;
  QString objectID;
  std::optional<qint64> creatorId;
};

struct Hooks {
  // Reads the card record held by `PostCreateAttachItem::cardFileData`; unset or none: the
  // attachment is shown from its other fields.
  std::function<std::optional<CardFileInfo>(const std::shared_ptr<void>& cardFileData)> cardFileInfo;
};
Hooks& hooks();

}  // namespace postattach

class PostAttachCollectionViewItem : public QWidget {
  Q_OBJECT

 public:
  enum Type { Empty = 0, Picture = 1, File = 2 };
  static constexpr int kCornerRadius = 12;
  static constexpr int kCoverInset = 2;
  static constexpr int kTileSide = 100;  // the size hosts lay tiles out at

  static QString reuseIdentifier() { return QStringLiteral("PostAttachCollectionViewItem"); }

  explicit PostAttachCollectionViewItem(QWidget* parent = nullptr);
  ~PostAttachCollectionViewItem() override;

  void setData(const posts::PostCreateAttachItem& data);

  int type() const { return type_; }
  void setType(int type);
  bool enabelClick() const { return enabelClick_; }
  void setEnabelClick(bool on);
  bool enabelRemove() const { return enabelRemove_; }
  void setEnabelRemove(bool on);
  bool showSmallRemove() const { return showSmallRemove_; }
  void setShowSmallRemove(bool on);
  bool hideName() const { return hideName_; }
  void setHideName(bool on);
  bool isCurrentCover() const { return isCurrentCover_; }
  void setIsCurrentCover(bool on);
  // Held weakly: the host clears it (or outlives the tile).
  PostAttachCollectionViewItemDelegate* delegate() const { return delegate_; }
  void setDelegate(PostAttachCollectionViewItemDelegate* delegate) { delegate_ = delegate; }

  // Shows or hides the small remove button.
  void showCloseBtn(bool show);
  // Empties the tile: no thumbnail or icon, no name or size.
  void resetUI();
  // Back to an empty tile without remove button or cover mark; the other switches, the delegate
  // and the reuse key stay.
  void prepareForReuse();

  // The picture this tile waits for (a card file's cache key or a local picture's stamp).
  const QString& imageReuseKey() const { return imageReuseKey_; }

  // What the tile shows, for hosts and tests.
  QString fileNameText() const { return fileName_; }
  QString fileSizeText() const { return fileSize_; }
  bool isNameShown() const;
  bool isFilmShown() const { return filmShown_; }
  bool isThumbnailShown() const { return type_ == Picture; }
  bool isFileIconShown() const { return !fileIcon_.isNull() && (type_ == File || thumbnail_.isNull()); }
  const QImage& thumbnail() const { return thumbnail_; }
  const QImage& fileIcon() const { return fileIcon_; }
  QRect thumbnailRect() const;
  CursorButton* smallCloseButton() const { return smallCloseButton_; }
  // Picture answers come back so far, shown or dropped.
  int picturesAnswered() const { return picturesAnswered_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void showPicture(const QImage& image, const QString& key, quint64 request);
  QSize cropPixels() const;
  void cropOffThread(const QImage& image, const QString& key);
  void decodeOffThread(const QByteArray& bytes, const QString& key);
  void setFileIconFromName(const QString& name);

  int type_ = Empty;
  bool enabelClick_ = false;
  bool enabelRemove_ = false;
  bool showSmallRemove_ = false;
  bool hideName_ = false;
  bool isCurrentCover_ = false;
  bool filmShown_ = false;
  bool pressed_ = false;
  int picturesAnswered_ = 0;
  // Crops run side by side: only the newest one asked is shown (an older one is of another size).
  quint64 cropRequest_ = 0;
  PostAttachCollectionViewItemDelegate* delegate_ = nullptr;
  QString imageReuseKey_;
  QString fileName_;
  QString fileSize_;
  QImage thumbnail_;
  QImage fileIcon_;
  QImage source_;  // the picture at hand, cropped again when the tile's size changes
  CursorButton* smallCloseButton_ = nullptr;
};
