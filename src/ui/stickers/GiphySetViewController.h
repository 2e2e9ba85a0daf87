#pragma once
// The GIF page of a chat's sticker window (441 x 440): the switch back to stickers and custom
// stickers, a GIF search field, a column of tabs (the GIF history, then eight ready-made
// searches) and a grid of GIFs. History mode shows the account's GIF history; a tab or typed text
// searches the GIF service (20 GIFs for a tab, 40 for typed text). Typed text is searched once the
// typing rests; only the newest search may fill the grid, so a late answer of an earlier text is
// dropped. Searches run on the shared URL session and answer on the GUI thread. A picked GIF goes
// to the front of the GIF history and its id to the owner (`didTapGiphyKey`), which sends it; the
// page never sends anything itself. GUI thread only.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "core/giphy/DNMR_AXCGiphy.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "platform/NotificationCenter.h"
#include "ui/stickers/GifCollectionViewItem.h"
#include "ui/stickers/StickerCollectionView.h"
#include "ui/stickers/StickerWindowPageHeader.h"

#include "ui/foundation/LayerView.h"

class CursorButton;

// The owner's side: the two buttons back to the sticker picker (true: its custom-sticker mode)
// and a picked GIF's id. Each unset call does nothing.
struct GiphySetViewDelegate {
  std::function<void(bool customMode)> switchStickerVCUsingDelegate;
  std::function<void(const QString& gifID)> didTapGiphyKey;
};

class GiphySetViewController : public QWidget,
                               public StickerCollectionDataSource,
                               public GifCollectionViewItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kWidth = 441;
  static constexpr int kHeight = 440;
  static constexpr int kTabSide = 40;
  static constexpr int kTabLimit = 20;
  static constexpr int kTextLimit = 40;
  // Typed text is searched once the typing has rested this long.
  static constexpr int kSearchDebounceMs = 300;

  using Search = std::function<void(const QString& term, quint64 limit, quint64 offset,
                                    DNMR_AXCGiphy::SearchCompletion completion)>;
  // Where searches go (the GIF service's client unless a test says otherwise).
  static void setSearch(Search search);
  // Where the page finds its servicer (the signed-in account's unless a test says otherwise).
  static void setServicerLookup(std::function<DNMRStickerServicer::Ptr()> lookup);
  // The tab keys, in tab order; each is also its tab's image.
  static const QStringList& emojiNames();

  explicit GiphySetViewController(QWidget* parent = nullptr);
  ~GiphySetViewController() override;

  GiphySetViewDelegate delegate;

  // Starts a search for a tab key or a typed text at once; empty starts nothing.
  void setSearchString(const QString& searchString);
  void setGiphyHistorySet(const GiphyHistorySetPtr& history);
  void reloadContentView(bool clearContent);
  void checkShowTipLabel();
  // Selects a tab as a click does (0: the history).
  void selectTab(int index);

  const QString& searchString() const { return searchString_; }
  const QString& tabSelected() const { return tabSelected_; }
  const std::optional<DNMR_AXCGiphy::List>& giphyResults() const { return giphyResults_; }
  const GiphyHistorySetPtr& giphyHistorySet() const { return giphyHistorySet_; }
  bool gifNotFound() const { return gifNotFound_; }
  bool clearContent() const { return clearContent_; }
  bool isSearchPending() const { return debounce_.isActive(); }
  GifDownloadQueue* downloadQueue() const { return downloadQueue_; }

  // ---- Views (for the owner's and the tests' eyes) ----
  StickerCollectionView* contentCollectionView() const { return contentCollectionView_; }
  StickerCollectionView* leftBarCollectionView() const { return leftBarCollectionView_; }
  QLineEdit* searchTextField() const { return header_->searchTextField(); }
  QWidget* searchbarView() const { return header_->searchbarView(); }
  CursorButton* clearTextButton() const { return header_->clearTextButton(); }
  QLabel* tipLabel() const { return tipLabel_; }
  QLabel* notfoundLabel() const { return notfoundLabel_; }
  QLabel* notfoundImageView() const { return notfoundImageView_; }
  CursorButton* switchStickerButton() const { return header_->stickerSegment().button; }
  CursorButton* switchCustomStickerButton() const { return header_->customSegment().button; }
  CursorButton* switchGIFButton() const { return header_->gifSegment().button; }
  QWidget* switchCustomStickerButtonContentView() const { return header_->customSegment().content; }

  // ---- Actions of the controls ----
  void onSwitchStickerButton();
  void onSwtichCustomStickerButton();
  void onClearTextButton();
  // Esc: empties the search field when it has text, else closes the page's window.
  void clearSearchTextOrClose();

  // ---- StickerCollectionDataSource ----
  int numberOfItemsInCollectionView(StickerCollectionView* view) override;
  void configureItem(StickerCollectionView* view, StickerCollectionItem* item, int index) override;
  // ---- GifCollectionViewItemDelegate ----
  void selectGifUsingDelegate(GifCollectionViewItem* item) override;
  QObject* gifItemDelegateObject() override { return this; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  static Search& search();
  static std::function<DNMRStickerServicer::Ptr()>& servicerLookup();
  // GiphySetViewController.cpp: building, geometry and styling.
  void setupUi();
  void styleViews();
  void layoutViews();
  // GiphySetViewControllerData.cpp: notifications, search, modes and picks.
  void observeNotifications();
  void controlTextDidChange(const QString& text);
  void applyResults(const std::optional<DNMR_AXCGiphy::List>& results);
  void emptyFieldAndShowTab();
  bool searchMode() const { return !searchString_.isEmpty() || !tabSelected_.isEmpty(); }

  DNMRStickerServicer::Ptr stickerServicer_;
  QString tabSelected_;
  QString searchString_;
  std::optional<DNMR_AXCGiphy::List> giphyResults_;
  GiphyHistorySetPtr giphyHistorySet_;
  bool gifNotFound_ = false;
  bool clearContent_ = false;
  // Counts searches started; only the newest one's answer is applied.
  quint64 searchGeneration_ = 0;
  QTimer debounce_;
  QString debouncedText_;
  QList<QImage> emojiArr_;
  QImage historyImage_;
  GifDownloadQueue* downloadQueue_ = nullptr;
  QList<platform::NotificationCenter::ObserverToken> observers_;

  StickerWindowPageHeader* header_ = nullptr;
  StickerCollectionView* leftBarCollectionView_ = nullptr;
  QWidget* contentClipView_ = nullptr;
  StickerCollectionView* contentCollectionView_ = nullptr;
  QLabel* tipLabel_ = nullptr;
  QLabel* notfoundLabel_ = nullptr;
  QLabel* notfoundImageView_ = nullptr;
};
