#pragma once
// The sticker store's detail panel: one set's picture, its title and description in the
// interface language, the download-or-delete button and the grid of the set's stickers (filled
// by the store, which is the grid's data source and its items' delegate). While the set's
// pictures are being fetched the button is disabled and shows their progress; after a failed
// fetch it offers the download again beside the failure text. GUI thread.
#include <QImage>
#include <QWidget>

#include "core/stickers/StickerSet.h"
#include "ui/stickers/StickerStoreLists.h"

class CursorButton;
class QLabel;
class StickerCollectionView;
class StickerStorePreview;

class StickerInfoView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCornerRadius = 7;
  static constexpr int kPictureSide = 80;
  static constexpr int kItemSide = 95;
  static constexpr int kGridInset = 10;

  explicit StickerInfoView(QWidget* parent = nullptr);
  ~StickerInfoView() override;

  // Fills the picture and the texts (labels hidden for a set without texts).
  void setCurrentStickerSet(const StickerSetPtr& set, int localeLanguage);
  const StickerSetPtr& currentStickerSet() const { return currentStickerSet_; }
  // The button's look: "Delete" on red, or "Free Download" on the gradient.
  void setIsDownloaded(bool downloaded);
  bool isDownloaded() const { return isDownloaded_; }
  // The fetch of the current set's pictures (none for another set); after setIsDownloaded.
  void setFetch(const stickerstore::SetFetchShown& fetch);
  const stickerstore::SetFetchShown& fetch() const { return fetch_; }
  // Loads the sticker's picture into the set's picture.
  void fillStickerImageView(const StickerPtr& sticker);
  const QImage& stickerImage() const { return stickerImage_; }

  QLabel* stickerTitleLabel() const { return stickerTitleLabel_; }
  QLabel* stickerInfoLabel() const { return stickerInfoLabel_; }
  QLabel* fetchFailedLabel() const { return fetchFailedLabel_; }
  CursorButton* closeButton() const { return closeButton_; }
  CursorButton* downloadButton() const { return downloadButton_; }
  StickerCollectionView* stickerCollectionView() const { return stickerCollectionView_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutContent();
  void applyButtonLook();

  bool isDownloaded_ = false;
  stickerstore::SetFetchShown fetch_;
  StickerSetPtr currentStickerSet_;
  QImage stickerImage_;
  QString imageKey_;
  QLabel* stickerTitleLabel_ = nullptr;
  QLabel* stickerInfoLabel_ = nullptr;
  QLabel* fetchFailedLabel_ = nullptr;
  CursorButton* closeButton_ = nullptr;
  CursorButton* downloadButton_ = nullptr;
  StickerCollectionView* stickerCollectionView_ = nullptr;
};
