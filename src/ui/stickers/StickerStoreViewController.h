#pragma once
// The sticker store, shown in a chat view's sticker window in place of the picker: the shop's
// sets ("All") and the user's sets ("My Stickers") with download, removal and reordering by drag,
// and a detail panel with one set's stickers and a large preview. Every list is the account's
// sticker servicer's: changes go to the servicer, which runs them in order on its own queue, and
// the lists are read again whenever it announces a change. The fetch of an added set's pictures
// shows on its rows and in the detail: progress while under way, and after a failure the text
// and a second download. GUI thread only.
#include <QHash>
#include <QJsonValue>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

#include "core/stickers/DNMRStickerServicer.h"
#include "platform/NotificationCenter.h"
#include "ui/stickers/StickerCollectionView.h"
#include "ui/stickers/StickerContentItem.h"
#include "ui/stickers/StickerStoreLists.h"

class CursorButton;
class QPushButton;
class StickerInfoView;
class StickerStorePreview;
class StickerStoreTableView;
class StickerTableCellView;

// The store's owner (a chat view): puts the sticker picker back into the window.
class StickerStoreViewDelegate {
 public:
  virtual ~StickerStoreViewDelegate() = default;
  virtual void backStickerSetPageDelegate() = 0;
};

class StickerStoreViewController : public QWidget,
                                   public StickerCollectionDataSource,
                                   public StickerContentItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kWidth = 441;
  static constexpr int kHeight = 440;
  static constexpr int kBarHeight = 44;

  explicit StickerStoreViewController(QWidget* parent = nullptr);
  ~StickerStoreViewController() override;

  void setDelegate(StickerStoreViewDelegate* delegate, QObject* delegateObject);
  StickerStoreViewDelegate* delegate() const;

  // The account's servicer, taken on first use and kept (tests may give one first).
  const DNMRStickerServicer::Ptr& stickerServicer();
  void setStickerServicer(DNMRStickerServicer::Ptr servicer);
  // The All list, built on first use from the servicer's shop and own sets.
  const StickerSetList& stickerArray();
  // The servicer's list, read anew on every call.
  StickerSetList downloadedStickers();
  // My Stickers as its list shows it: the servicer's list as read at the last reload. Rows, their
  // hit-tests and row actions use it, so a change the servicer has not announced yet never moves
  // what a click acts on.
  const StickerSetList& shownDownloaded();

  int selectedPage() const { return selectedPage_; }
  void setSelectedPage(int page);

  // Opens the detail of the first All-list set with that id; nothing for none or an unknown id.
  void showStickerInfoViewBySetID(std::optional<qint64> setId);
  void showStickerInfoViewBySet(const StickerSetPtr& set);
  void showStickerInfoView(bool show);

  // Actions.
  void onBackButton();
  void onAllButton() { setSelectedPage(0); }
  void onMyButton() { setSelectedPage(1); }
  void onDownloadButton(int row);
  void onDeleteButton(int row);
  void onStickerInfoDownloadButton();
  void onStickerInfoCloseButton();
  void onMaskView();
  void onMoveRow(int from, int to);

  // StickerContentItemDelegate.
  void showPreviewViewByDelegate(StickerContentItem* item, const QPoint& pos) override;
  void hidePreviewViewByDelegate() override {}
  QObject* stickerContentItemDelegateObject() override { return this; }
  // StickerCollectionDataSource (the detail's grid).
  int numberOfItemsInCollectionView(StickerCollectionView* view) override;
  void configureItem(StickerCollectionView* view, StickerCollectionItem* item, int index) override;

  // Views, for the owner and tests.
  CursorButton* allButton() const { return allButton_; }
  CursorButton* myStickerButton() const { return myStickerButton_; }
  QWidget* allButtonLine() const { return allButtonLine_; }
  QWidget* myButtonLine() const { return myButtonLine_; }
  StickerStoreTableView* allTableView() const { return allTableView_; }
  StickerStoreTableView* myTableView() const { return myTableView_; }
  StickerInfoView* stickerInfoView() const { return stickerInfoView_; }
  QPushButton* maskViewButton() const { return maskViewButton_; }
  CursorButton* backPageButton() const { return backPageButton_; }
  StickerStorePreview* previewStickerButton() const { return previewStickerButton_; }
  // The count the shop last gave for the set, else the set's own.
  QJsonValue downloadCountOf(const StickerSetPtr& set) const;
  // Whether the set's row shows the new mark.
  bool showsNewMark(const StickerSetPtr& set) const;
  // The fetch of the set's pictures as the rows and the detail show it.
  stickerstore::SetFetchShown fetchShownOf(const StickerSetPtr& set);

  QSize sizeHint() const override { return QSize(kWidth, kHeight); }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void setupUi();
  void layoutViews();
  void bindAllRow(StickerTableCellView& cell, int row);
  void bindMyRow(StickerTableCellView& cell, int row);
  void onAllRowClicked(int row);
  void onMyRowClicked(int row);
  void clearNewMark(const StickerSetPtr& set);
  void reloadTables();
  void applyDetailFetch();
  // A downloaded set whose fetch failed: fetches its missing pictures again.
  bool retryFailedFetch(const StickerSetPtr& set);
  void refreshDownloadCounts();
  void hidePreview();
  bool isDownloaded(const StickerSetPtr& set);
  int localeLanguage() const;

  QPointer<QObject> delegateObject_;
  StickerStoreViewDelegate* delegate_ = nullptr;
  DNMRStickerServicer::Ptr stickerServicer_;
  std::optional<StickerSetList> stickerArray_;
  std::optional<StickerSetList> shownDownloaded_;
  int selectedPage_ = -1;
  // Counts the shop gave while the store was shown, by set id (the records stay the servicer's).
  QHash<qint64, QJsonValue> downloadCounts_;
  // Sets whose new mark the user has seen here.
  QSet<qint64> seenNew_;
  bool allSeen_ = false;
  platform::NotificationCenter::ObserverToken setsObserver_ = 0;
  platform::NotificationCenter::ObserverToken fetchObserver_ = 0;

  CursorButton* backPageButton_ = nullptr;
  CursorButton* allButton_ = nullptr;
  CursorButton* myStickerButton_ = nullptr;
  QWidget* allButtonLine_ = nullptr;
  QWidget* myButtonLine_ = nullptr;
  StickerStoreTableView* allTableView_ = nullptr;
  StickerStoreTableView* myTableView_ = nullptr;
  QPushButton* maskViewButton_ = nullptr;
  StickerInfoView* stickerInfoView_ = nullptr;
  StickerStorePreview* previewStickerButton_ = nullptr;
};
