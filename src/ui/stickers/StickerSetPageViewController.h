#pragma once
// The sticker picker page of a chat's small picker window (441 x 440): a switch between stickers,
// custom stickers and GIFs; a keyword search and the store's add button with its new-sets dot; a
// painted grid of the chosen set's stickers (110 x 110 each), of the search results or of the
// custom stickers; a tab strip with the sticker history first and then the downloaded sets, paged
// by two arrows; and a 160 x 160 preview over the grid that sends its sticker when clicked.
//
// Data come from the signed-in account's sticker servicer, taken once when the page is made; its
// notifications are handled on the GUI thread. Pictures load as the sticker views share it
// (StickerPictures.h). The page hands a chosen sticker to its owner (`onSelectSticker`) and never
// sends a message itself. GUI thread only.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/stickers/DNMRStickerServicer.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/LayerView.h"
#include "ui/stickers/StickerCollectionView.h"
#include "ui/stickers/StickerContentItem.h"
#include "ui/stickers/StickerWindowPageHeader.h"

class CursorButton;
class QPushButton;
class StickerBottomBarItem;

class StickerSetPageViewController : public QWidget,
                                     public StickerCollectionDataSource,
                                     public StickerContentItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kWidth = 441;
  static constexpr int kHeight = 440;
  static constexpr int kItemSide = 110;
  static constexpr int kPreviewSide = 160;
  static constexpr int kTabWidth = 42;
  static constexpr int kTabHeight = 40;

  using OnSelectSticker = std::function<void(StickerSetPageViewController* page, const StickerPtr& sticker)>;
  // The keyword suggestions of a search text; the answer comes back through
  // updateSuggestStickers. Unset: every search finds nothing.
  using SuggestSearch = std::function<void(StickerSetPageViewController& page, const QString& text)>;
  static void setSuggestSearch(SuggestSearch search);
  // Where the page finds its servicer (the signed-in account's unless a test says otherwise).
  static void setServicerLookup(std::function<DNMRStickerServicer::Ptr()> lookup);

  explicit StickerSetPageViewController(QWidget* parent = nullptr);
  ~StickerSetPageViewController() override;

  OnSelectSticker onSelectSticker;

  // Selects a set by index among the tabs (the history is 0, so a downloaded set is its index + 1).
  void setTabSelectIndex(int index);
  int tabSelectIndex() const { return tabSelectIndex_; }
  // Enters or leaves custom-sticker mode; the selected tab and the search survive it.
  void useCustomStickerMode(bool enable);
  bool enableCustomStickerMode() const { return enableCustomStickerMode_; }
  // The suggestion answer (none: nothing found).
  void updateSuggestStickers(const std::optional<QList<StickerPtr>>& stickers);

  // The tab list: the history first when present, then the downloaded sets.
  void setHistory(const StickerSetPtr& history, const StickerSetList& stickerSets);
  void updateHistory(const StickerSetPtr& history);
  const StickerSetList& stickerSets() const { return stickerSets_; }
  const QList<StickerPtr>& customStickers() const { return customStickers_; }
  const StickerPtr& tempPreviewSticker() const { return tempPreviewSticker_; }
  const QString& searchString() const { return searchString_; }

  // ---- Views (for the owner's and the tests' eyes) ----
  StickerCollectionView* contentCollectionView() const { return contentCollectionView_; }
  StickerCollectionView* bottomTabCollectionView() const { return bottomTabCollectionView_; }
  CursorButton* previewStickerButton() const { return previewStickerButton_; }
  QLineEdit* searchTextField() const { return header_->searchTextField(); }
  QWidget* searchbarView() const { return header_->searchbarView(); }
  QPushButton* addButton() const { return addButton_; }
  QWidget* stickerRedDotView() const { return stickerRedDotView_; }
  QLabel* noRecordLabel() const { return noRecordLabel_; }
  QLabel* notfoundLabel() const { return notfoundLabel_; }
  QLabel* notfoundImageView() const { return notfoundImageView_; }
  CursorButton* switchStickerButton() const { return header_->stickerSegment().button; }
  CursorButton* switchCustomStickerButton() const { return header_->customSegment().button; }
  CursorButton* switchGIFButton() const { return header_->gifSegment().button; }
  QWidget* switchCustomStickerButtonContentView() const { return header_->customSegment().content; }
  CursorButton* clearTextButtonView() const { return header_->clearTextButton(); }
  QPushButton* leftButton() const { return leftButton_; }
  QPushButton* rightButton() const { return rightButton_; }
  // The animation playing in the preview (none for still stickers).
  const foundation::AnimatedPicturePtr& animation() const { return animation_; }
  // The preview's still picture.
  const QImage& previewImage() const { return previewImage_; }

  // ---- Actions of the controls ----
  void onSwitchStickerButton();
  void onSwtichCustomStickerButton();
  void onGIFButton();
  void onAddButton();
  void clearTextButton();
  void onLeftButton();
  void onRightButton();
  void onPreviewStickerButton();
  // Esc: clears the search when it has text, else closes the page's window.
  void clearSearchTextOrClose();

  // ---- StickerCollectionDataSource ----
  int numberOfItemsInCollectionView(StickerCollectionView* view) override;
  void configureItem(StickerCollectionView* view, StickerCollectionItem* item, int index) override;
  // ---- StickerContentItemDelegate ----
  void showPreviewViewByDelegate(StickerContentItem* item, const QPoint& pos) override;
  void hidePreviewViewByDelegate() override;
  QObject* stickerContentItemDelegateObject() override { return this; }

 Q_SIGNALS:
  // The owner's delegate operations: the add button and the GIF segment.
  void showStoreVCUsingDelegate();
  void switchGIFVCUsingDelegate();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The preview passes the pointer's moves on to the grid under it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static std::function<DNMRStickerServicer::Ptr()>& servicerLookup();
  static SuggestSearch& suggestSearch();
  // StickerSetPageViewController.cpp: building, geometry and styling.
  void setupUi();
  void layoutViews();
  void styleViews();
  void applySwitchState();
  void styleSegment(const StickerWindowPageHeader::Segment& segment, const char* imageName, bool selected);
  // StickerSetPageData.cpp: lists, labels, search, keys.
  void refreshOnAppearance();
  void observeNotifications();
  void reloadBoth();
  void selectTabInStrip(int index);
  void evaluateNoRecordLabel();
  void evaluateNotFoundLabel();
  void onSearchTextChanged(const QString& text);
  void clearSearch();
  QList<StickerPtr> gridStickers() const;
  // StickerSetPageImages.cpp: the pictures of grid items and tabs.
  void fillGridItem(StickerContentItem* item, const StickerPtr& sticker);
  void fillCustomItem(StickerContentItem* item, const StickerPtr& sticker);
  void fillTab(StickerBottomBarItem* item, int index);
  // StickerSetPagePreview.cpp: the preview.
  void hidePreview();
  QStringList keywordsOf(const StickerPtr& sticker) const;
  void placePreview(const QRect& itemRect, const QPoint& pointer);

  QString searchString_;
  bool enableCustomStickerMode_ = false;
  int tabSelectIndex_ = 0;
  StickerSetList stickerSets_;
  foundation::AnimatedPicturePtr animation_;
  DNMRStickerServicer::Ptr stickerServicer_;
  StickerSetPtr searchResultStickerSet_;
  QList<StickerPtr> customStickers_;
  StickerPtr tempPreviewSticker_;
  QImage previewImage_;
  int previewClock_ = 0;
  QList<platform::NotificationCenter::ObserverToken> observers_;

  StickerWindowPageHeader* header_ = nullptr;
  QPushButton* addButton_ = nullptr;
  foundation::LayerView* stickerRedDotView_ = nullptr;
  QPushButton* leftButton_ = nullptr;
  QPushButton* rightButton_ = nullptr;
  StickerCollectionView* bottomTabCollectionView_ = nullptr;
  StickerCollectionView* contentCollectionView_ = nullptr;
  QLabel* noRecordLabel_ = nullptr;
  QLabel* notfoundImageView_ = nullptr;
  QLabel* notfoundLabel_ = nullptr;
  CursorButton* previewStickerButton_ = nullptr;
};
