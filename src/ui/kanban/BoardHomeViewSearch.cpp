// BoardHomeView: the search mode. Closed (panel and mask hidden, banner height 0), panel open
// (panel over a dimming mask) and filtering (banner of 57 with the search text and one chip per
// chosen label or person). The panel is BoardSearchViewController; its criteria come back
// through its callbacks.
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "core/kanban/BoardSearchViewModel.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardHomeView.h"
#include "ui/kanban/BoardHomeViewRow.h"
#include "ui/kanban/BoardHomeViewTexts.h"
#include "ui/kanban/BoardSearchViewController.h"
#include "ui/kanban/BoardTagCollectionViewItem.h"
#include "ui/kanban/CardMemberViewItem.h"

namespace {
constexpr int kBannerSide = 16;
constexpr int kBannerIcon = 20;
constexpr int kChipSpacing = 8;
constexpr int kChipFontSize = 15;

QFont chipFont() {
  QFont font;
  font.setPixelSize(kChipFontSize);
  return font;
}

// The banner's chips, painted in one strip.
class SearchingChips : public QWidget {
 public:
  // Clicks pass through to the banner underneath, where they open the search panel like a click
  // beside the chips.
  explicit SearchingChips(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
  // Each chip with its width, measured beforehand in showSearchingView, so painting only places
  // them.
  std::vector<std::pair<BoardTagCollectionViewItem, double>> chips;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double x = 0;
    const double y = (height() - BoardHomeView::kChipHeight) / 2.0;
    for (const auto& [chip, width] : chips) {
      // The first chip that does not fit ends the strip, even if a later one is narrower. With 200
      // available and widths 90, 90 and 40, the chips start at 0 and 98; the third would run from
      // 196 to 236 and is left out.
      if (x + width > this->width()) break;
      chip.paint(&painter, QRectF(x, y, width, BoardHomeView::kChipHeight));
      x += width + kChipSpacing;
    }
  }
};
}  // namespace

// Builds the banner, the mask and the panel, all closed. The search button and the row must exist
// already, because the closing showSearchingView call sets the button's icon and the row's
// geometry. The object names matter: layoutSearch finds the unnamed-by-member children through
// them.
void BoardHomeView::buildSearch() {
  searchingView_ = new QWidget(this);
  searchingView_->setObjectName(QStringLiteral("searchingView"));
  auto* bg = new QWidget(searchingView_);
  bg->setObjectName(QStringLiteral("searchingBgView"));
  bg->setAttribute(Qt::WA_StyledBackground);
  bg->setStyleSheet(
      QStringLiteral("#searchingBgView { background: #" DNMR_HEX_WINDOW_BACKGROUND "; border-radius: 12px; }"));
  auto* shadow = new QGraphicsDropShadowEffect(bg);
  shadow->setBlurRadius(12);
  shadow->setOffset(0, 4);
  shadow->setColor(palette::panelShadow(0.25));
  bg->setGraphicsEffect(shadow);
  auto* image = new QLabel(bg);
  image->setObjectName(QStringLiteral("searchingImgView"));
  image->setPixmap(StyleUtil::getPixmapByName(kanbanboard::kBannerSearchIcon, kBannerIcon));
  searchingLabel_ = new QLabel(bg);
  QFont labelFont;
  labelFont.setPixelSize(15);
  searchingLabel_->setFont(labelFont);
  searchingLabel_->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_MAIN_TEXT ";"));
  searchingChipsView_ = new SearchingChips(bg);
  cancelSearchingBtn_ = new QToolButton(bg);
  cancelSearchingBtn_->setAutoRaise(true);
  cancelSearchingBtn_->setIcon(QIcon(StyleUtil::getPixmapByName(kanbanboard::kCancelSearchIcon, kBannerIcon)));
  cancelSearchingBtn_->setIconSize(QSize(kBannerIcon, kBannerIcon));
  cancelSearchingBtn_->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  connect(cancelSearchingBtn_, &QToolButton::clicked, this, [this] { onCancelSearchingBtn(); });
  auto* line = new QWidget(searchingView_);
  line->setObjectName(QStringLiteral("searchingViewBottomLine"));
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(QStringLiteral("#searchingViewBottomLine { background: #" DNMR_HEX_SELECTED_BACKGROUND "; }"));
  // Both the banner and its rounded background are watched, so a release on either reaches
  // searchEventFilter. The label and the image let the mouse through to the background, while the
  // cancel button handles its own clicks.
  searchingView_->installEventFilter(this);
  bg->installEventFilter(this);

  searchMaskView_ = new QWidget(this);
  searchMaskView_->setObjectName(QStringLiteral("searchMaskView"));
  searchMaskView_->setAttribute(Qt::WA_StyledBackground);
  searchMaskView_->setStyleSheet(QStringLiteral("#searchMaskView { background: rgba(3, 7, 26, 128); }"));
  searchMaskView_->installEventFilter(this);
  searchMaskView_->hide();

  // The panel has to exist before showSearchingView runs, as layoutSearch places it even while it
  // is hidden.
  ensureSearchView();
  searchView_->hide();
  showSearchingView(false);
}

// Creates the panel on the first call and returns the same one afterwards; searchVC_ and
// searchView_ point to one object.
QWidget* BoardHomeView::ensureSearchView() {
  if (searchView_) return searchView_;
  searchVC_ = new BoardSearchViewController(this);
  searchView_ = searchVC_;
  // The callbacks check this token before they touch the view, and do nothing once it has expired.
  const std::weak_ptr<int> alive = alive_;
  searchVC_->didPressedExit = [this, alive] {
    if (!alive.expired()) exitSearch();
  };
  searchVC_->didPressedSearch = [this, alive] {
    if (!alive.expired()) confirmSearching();
  };
  return searchView_;
}

// Does nothing until both the panel and a kanban are there, so it has to be called again when
// either arrives later.
void BoardHomeView::giveSearchUsers() {
  if (searchVC_ && kanban_) searchVC_->setupUsers(kanban_->mentionUsers);
}

// Places everything from the current size and searchingHeight_. The raises set the stacking:
// banner, mask over it, panel on top, then invisibleView_ when there is one; changing their order
// would let the mask cover the panel.
void BoardHomeView::layoutSearch() {
  const int top = kToolbarHeight;
  searchingView_->setGeometry(0, top, width(), searchingHeight_);
  if (QWidget* bg = searchingView_->findChild<QWidget*>(QStringLiteral("searchingBgView"))) {
    // The height comes from the open banner's constant and not from searchingHeight_, so it stays
    // 57 - 13 = 44 while the banner is closed.
    bg->setGeometry(kSectionInset, 6, std::max(0, width() - 2 * kSectionInset),
                    std::max(0, kSearchingBannerHeight - 13));
    const int h = bg->height();
    if (auto* image = bg->findChild<QLabel*>(QStringLiteral("searchingImgView")))
      image->setGeometry(kBannerSide, (h - kBannerIcon) / 2, kBannerIcon, kBannerIcon);
    const int labelX = kBannerSide + kBannerIcon + 8;
    // The text gets 4 pixels to spare but at most a third of the banner, so a long search leaves
    // room for the chips.
    const int labelWidth =
        std::min(searchingLabel_->fontMetrics().horizontalAdvance(searchingLabel_->text()) + 4, bg->width() / 3);
    searchingLabel_->setGeometry(labelX, 0, labelWidth, h);
    // An empty text makes the label 4 wide, and the chips then follow without a gap, at 44 + 4 =
    // 48. A text of 60 makes it 64, and the chips begin at 44 + 64 + 8 = 116.
    const int chipsX = labelX + labelWidth + (labelWidth > 4 ? 8 : 0);
    cancelSearchingBtn_->setGeometry(bg->width() - kBannerSide - kBannerIcon, (h - kBannerIcon) / 2, kBannerIcon,
                                     kBannerIcon);
    // The strip ends 8 before the cancel button and shrinks to nothing in a narrow window instead
    // of getting a negative width.
    searchingChipsView_->setGeometry(chipsX, 0, std::max(0, cancelSearchingBtn_->x() - 8 - chipsX), h);
  }
  if (QWidget* line = searchingView_->findChild<QWidget*>(QStringLiteral("searchingViewBottomLine")))
    line->setGeometry(0, searchingHeight_ - 1, width(), 1);
  searchingView_->raise();
  searchMaskView_->setGeometry(rect());
  searchMaskView_->raise();
  searchView_->setGeometry((width() - kSearchPanelWidth) / 2, kSearchPanelTop, kSearchPanelWidth, kSearchPanelHeight);
  // The panel's rounded corners.
  QPainterPath corners;
  corners.addRoundedRect(QRectF(0, 0, kSearchPanelWidth, kSearchPanelHeight), 8, 8);
  searchView_->setMask(QRegion(corners.toFillPolygon().toPolygon()));
  searchView_->raise();
  if (invisibleView_) invisibleView_->raise();
}

// Visibility is asked relative to this view, so an open panel still counts while the view itself
// is hidden.
bool BoardHomeView::isSearching() const {
  return (searchView_ && searchView_->isVisibleTo(const_cast<BoardHomeView*>(this))) || searchingHeight_ > 0;
}

void BoardHomeView::showCenterSearchView(bool show) {
  if (show) {
    // Without a delegate or an id from it, the panel keeps the kanban id it had.
    if (delegate) {
      if (const std::optional<qint64> kanbanId = delegate->getKanbanIdFromModel())
        searchVC_->viewModel()->setKanbanId(kanbanId);
    }
    searchMaskView_->show();
    searchView_->show();
    layoutSearch();
    // Focus comes last, when the panel is shown and raised above the mask.
    searchVC_->focusSearchTextField();
  } else {
    searchView_->hide();
    searchMaskView_->hide();
  }
}

// Opens or closes the banner and rebuilds its chips from the panel's selection. It may be called
// again while open: both chip lists are emptied first, so nothing is doubled.
void BoardHomeView::showSearchingView(bool show) {
  searchImageName_ = show ? kanbanboard::kSearchHoverIcon : kanbanboard::kSearchIcon;
  searchButton_->setIcon(QIcon(StyleUtil::getPixmapByName(searchImageName_, 24)));
  searchingHeight_ = show ? kSearchingBannerHeight : 0;
  auto* chips = static_cast<SearchingChips*>(searchingChipsView_);
  chips->chips.clear();
  chips_.clear();
  if (show) {
    searchingLabel_->setText(searchVC_->searchText());
    for (const BoardSearchItem& item : searchVC_->viewModel()->selectedArr()) {
      BoardTagCollectionViewItem chip;
      QString text;
      bool member = false;
      // An item holding a null label or person falls through both tests and gets no chip, which
      // keeps the painted chips and chips_ in step.
      if (const auto* tag = std::get_if<BoardTagPtr>(&item); tag && *tag) {
        chip.setData(**tag);
        text = (*tag)->title;
      } else if (const auto* contact = std::get_if<ContactPtr>(&item); contact && *contact) {
        chip.setContact(*contact);
        text = (*contact)->searchKey();
        member = true;
      } else {
        continue;
      }
      chip.setShowAvatarImgView(member);
      chip.setShowCloseBtn(false);
      const double width =
          BoardTagCollectionViewItem::getCellWidth(text, member, false, QSizeF(kChipMaxWidth, kChipHeight), chipFont());
      chips->chips.emplace_back(chip, width);
      chips_.append({text, member});
    }
    // Asked for only when all chips are in place, so that even an avatar delivered at once finds
    // its chip.
    requestChipAvatars();
  }
  searchingView_->setVisible(show);
  // Must follow the new searchingHeight_ and label text, since both are read there. The row is
  // then resized below the banner, and the columns are laid out last because they depend on the
  // row's size.
  layoutSearch();
  chips->update();
  // The lists sit below the banner while it is open.
  row_->setGeometry(0, kToolbarHeight + searchingHeight_, width(),
                    std::max(0, height() - kToolbarHeight - searchingHeight_));
  layoutCollection();
}

void BoardHomeView::requestChipAvatars() {
  auto* chips = static_cast<SearchingChips*>(searchingChipsView_);
  const QList<BoardSearchItem> selected = searchVC_->viewModel()->selectedArr();
  // The callback's plain chips pointer is the same widget as this guarded one, so it may be used
  // only after the guard has been checked.
  QPointer<QWidget> strip(searchingChipsView_);
  const std::weak_ptr<int> alive = alive_;
  for (const BoardSearchItem& item : selected) {
    const auto* contact = std::get_if<ContactPtr>(&item);
    if (!contact || !*contact) continue;
    // Chips are matched by account name and not by position, as a new search may have changed
    // their order by the time the picture comes.
    const QString account = (*contact)->accountName;
    CardMemberViewItem::requestAvatar(*contact, [strip, alive, chips, account](const QImage& image) {
      // The chips may have been rebuilt meanwhile: the chip of that account takes it, if any.
      if (alive.expired() || !strip) return;
      for (auto& [chip, width] : chips->chips)
        if (chip.avatarArrived(account, image)) strip->update();
    });
  }
}

QString BoardHomeView::searchingText() const {
  return searchingLabel_->text();
}

QList<std::pair<QString, bool>> BoardHomeView::searchingChips() const {
  return chips_;
}

void BoardHomeView::confirmSearching() {
  const BoardSearchCriteria criteria = searchVC_->criteria();
  boardSearchViewSearchTitles(criteria.titles, criteria.tags, criteria.contacts, criteria.filterMode);
}

// The panel gives way to the banner in every case, but with no title, label or person chosen no
// FilterApplied event follows.
void BoardHomeView::boardSearchViewSearchTitles(const QStringList& titles, const QList<BoardTagPtr>& tags,
                                                const QList<ContactPtr>& contacts, const QString& filterMode) {
  showCenterSearchView(false);
  showSearchingView(true);
  if (titles.isEmpty() && tags.isEmpty() && contacts.isEmpty()) return;
  send(BoardHomeViewEventType::FilterApplied, BoardSearchFilter{tags, contacts, titles, filterMode});
}

// The common way out for the panel's exit, the mask and the cancel button. It drops the criteria
// and sends SearchClosed each time, whether or not a filter was applied.
void BoardHomeView::exitSearch() {
  showSearchingView(false);
  showCenterSearchView(false);
  searchVC_->clearSearch();
  send(BoardHomeViewEventType::SearchClosed);
}

// Returns true for the releases it has handled, which stops eventFilter from passing them on. Only
// the left button's release counts, so presses and moves stay available to the list drag.
bool BoardHomeView::searchEventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonRelease) return false;
  if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
  if (watched == searchMaskView_) {
    onSearchMaskView();
    return true;
  }
  // The rounded background is a direct child of the banner, so a click on it counts as one on the
  // banner.
  if (watched == searchingView_ || (watched->parent() == searchingView_)) {
    onSearchingView();
    return true;
  }
  return false;
}

void BoardHomeView::onCancelSearchingBtn() {
  exitSearch();
}

// A click on the open banner acts as the search button does.
void BoardHomeView::onSearchingView() {
  onSearchButtonPressed();
}

void BoardHomeView::onSearchMaskView() {
  exitSearch();
}
