/*
 * Shows the conversation list under a search header and a tag filter, and turns clicks into
 * signals that say which chat to open. The rows of shownRows() are put into the model by
 * reloadTable() and drawn by the item delegate, which has this controller as its source of names.
 * selectRoom_ remembers the chosen chat across reloads, and reloadingTable_ marks selection
 * changes made by code, so that they are not taken for a choice. The widgets must exist before
 * they are styled, wired or filled with data.
 */
#include "ui/chatlist/ChatListViewController.h"

#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QResizeEvent>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "core/chatlist/ChatListDisplayNames.h"
#include "core/chatlist/ChatListLiveUpdate.h"
#include "core/chatlist/ChatListLoader.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "ui/chatlist/ChatListContextMenu.h"
#include "ui/chatlist/ChatListEventTableView.h"
#include "ui/chatlist/ChatListItemDelegate.h"
#include "ui/chatlist/ChatListModel.h"
#include "ui/chatlist/EditChatListViewController.h"
#include "ui/chatlist/SelectTagViewController.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/DisableDropDragImageView.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/ListSearchField.h"
#include "ui/foundation/ListSearchHeader.h"
#include "ui/foundation/ObserverTokens.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/shell/NewConversationMenu.h"

namespace {

using widgetcolors::setBackground;
using widgetcolors::setTextColor;

constexpr int kHeaderHeight = 60;
// layoutTagButton() centres the back button in this height and gives the title and its click area
// the full height.
constexpr int kTagBarHeight = 40;
constexpr int kIconButtonSize = 28;
constexpr int kBackButtonSize = 24;

// A named image as a button's icon at its own size, never larger than the button.
void setButtonImage(QPushButton* button, const QString& name, const QColor& tint = QColor()) {
  listsearchheader::setButtonImage(button, name, tint, listsearchheader::IconSize::AtMostButton);
}

}  // namespace

// What the context menu and the edit window need of the chat list.
class ChatListViewController::MenuHost : public ChatListMenuHost {
 public:
  // Holding a plain reference works because the controller owns the host through menuHost_.
  explicit MenuHost(ChatListViewController& owner) : owner_(owner) {}
  DNMRAlertBaseViewController* menuViewController() override { return &owner_; }
  QList<chatlist::ChatListRow> menuDataSource() const override { return owner_.dataSource_; }
  void reloadChatList() override { owner_.getChatRoomData(); }
  void reloadTableView() override { owner_.model_->refreshAll(); }
  // The false tells the receiver that this request did not come from a double click, which sends
  // true.
  void openInNewWindow(const chatlist::ChatListRow& row) override { Q_EMIT owner_.openInNewWindow(row, false); }

 private:
  ChatListViewController& owner_;
};

ChatListViewController::ChatListViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent),
      options_(chatlist::ChatListOptions::fromFeatureControl()),
      loader_(std::make_unique<chatlist::ChatListLoader>()),
      liveUpdate_(std::make_unique<chatlist::ChatListLiveUpdate>()),
      menuHost_(std::make_unique<MenuHost>(*this)) {
  // Made before setupUi(), because connectUi() connects to its namesChanged signal.
  displayNames_ = new chatlist::ChatListDisplayNames(this);
  // The order matters: customUI() and configTagButtonView() write to widgets that setupUi()
  // creates.
  setupUi();
  customUI();
  configTagButtonView();
  getChatRoomData();
  // The handler is run through the main queue and could come after the controller is gone, so it
  // tests a weak pointer instead of using this.
  QPointer<ChatListViewController> weakSelf(this);
  draftSyncToken_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kUpdateDraftSyncNotification, {}, platform::DispatchQueue::main(),
      [weakSelf](const platform::Notification&) {
        if (weakSelf) weakSelf->notificationDraftSync();
      });
}

ChatListViewController::~ChatListViewController() {
  // The appearance tokens are listed together with the draft token, so a controller destroyed
  // while still shown leaves no observer behind.
  observertokens::removeAll({&imMessageUpdateNotificationObject_, &imMessageIncomingNotificationObject_,
                             &imMessageUpdateMutliNotificationObject_, &chatlistDataUpdateToken_, &draftSyncToken_});
  // The delegate is a child object and is deleted later, by the QObject destructor, when this
  // class's own part is already gone. Clearing the pointer here keeps it from calling back into
  // that.
  itemDelegate_->setDisplayNameDelegate(nullptr);
  DLogDebug("chat list dealloc");
}

// ---------------------------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------------------------

void ChatListViewController::setupUi() {
  setObjectName(QStringLiteral("ChatListViewController"));

  topLIneView_ = new QWidget(this);
  topLIneView_->setObjectName(QStringLiteral("topLIneView"));
  topLIneView_->setFixedHeight(1);

  QWidget* header = setupHeader();
  setupTagBar();
  setupListArea();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(topLIneView_);
  layout->addWidget(header);
  layout->addWidget(tagBar_);
  // The stretch gives the list area the height the bars leave over. With a header of 60, a
  // controller 600 high leaves 600 - 1 - 60 - 40 = 499.
  layout->addWidget(listArea_, 1);

  // Comes last, since it connects to widgets from all three set-up steps above.
  connectUi();
}

QWidget* ChatListViewController::setupHeader() {
  // Search box, add and more buttons.
  auto* field = new ListSearchField;
  field->setAttribute(Qt::WA_MacShowFocusRect, false);
  const listsearchheader::Parts parts = listsearchheader::build(this, kHeaderHeight, field);
  searchContentView_ = parts.card.searchContentView;
  searchImgView_ = parts.card.searchImgView;
  // connectUi() casts this pointer back to ListSearchField without a check, so an object of
  // another type must not be stored here.
  searchTextField_ = field;
  cancelSearchBtn_ = parts.card.cancelSearchBtn;
  addBtn_ = parts.addBtn;
  moreButton_ = new CursorButton(parts.header);
  moreButton_->setObjectName(QStringLiteral("moreButton"));
  moreButton_->setFixedSize(kIconButtonSize, kIconButtonSize);
  moreButton_->setFlat(true);
  parts.headerLayout->addWidget(moreButton_);
  return parts.header;
}

void ChatListViewController::setupTagBar() {
  // Tag button: back button, then the tag icon, the filter's name and the arrow.
  tagBar_ = new QWidget(this);
  tagBar_->setObjectName(QStringLiteral("tagBar"));
  tagBar_->setFixedHeight(kTagBarHeight);
  // The bar has no layout of its own: layoutTagButton() places this button, the title view and the
  // click area by hand, and has to run again when the width or the title changes.
  tagButtonViewBackButton_ = new CursorButton(tagBar_);
  tagButtonViewBackButton_->setObjectName(QStringLiteral("tagButtonViewBackButton"));
  tagButtonViewBackButton_->setFixedSize(kBackButtonSize, kBackButtonSize);
  tagButtonViewBackButton_->setFlat(true);
  tagButtonTitleView_ = new QWidget(tagBar_);
  tagButtonTitleView_->setObjectName(QStringLiteral("tagButtonTitleView"));
  tagButtonImgView_ = new DisableDropDragImageView(tagButtonTitleView_);
  tagButtonImgView_->setObjectName(QStringLiteral("tagButtonImgView"));
  tagButtonImgView_->setFixedSize(16, 16);
  tagButtonLabel_ = new QLabel(tagButtonTitleView_);
  // It shows a tag's name: never read as markup.
  tagButtonLabel_->setTextFormat(Qt::PlainText);
  tagButtonLabel_->setObjectName(QStringLiteral("tagButtonLabel"));
  tagButtonArrowImgView_ = new DisableDropDragImageView(tagButtonTitleView_);
  tagButtonArrowImgView_->setObjectName(QStringLiteral("tagButtonArrowImgView"));
  tagButtonArrowImgView_->setFixedSize(16, 16);
  auto* titleLayout = new QHBoxLayout(tagButtonTitleView_);
  titleLayout->setContentsMargins(0, 0, 0, 0);
  titleLayout->setSpacing(6);
  titleLayout->addWidget(tagButtonImgView_);
  titleLayout->addWidget(tagButtonLabel_);
  titleLayout->addWidget(tagButtonArrowImgView_);
  // The clickable area over the title view.
  selectTagButton_ = new CursorButton(tagBar_);
  selectTagButton_->setObjectName(QStringLiteral("selectTagButton"));
  selectTagButton_->setFlat(true);
}

void ChatListViewController::setupListArea() {
  // The table, the empty-list view, the status label and the picker panel share the list area.
  listArea_ = new QWidget(this);
  listArea_->setObjectName(QStringLiteral("listArea"));
  tableView_ = new ChatListEventTableView(listArea_);
  // The model starts empty; rows get in through reloadTable().
  model_ = new ChatListModel(this);
  itemDelegate_ = new ChatListItemDelegate(this);
  itemDelegate_->setSelectMode(false);
  // Makes this controller the source of the names in the rows. The delegate does not own it, which
  // is why the destructor takes it back.
  itemDelegate_->setDisplayNameDelegate(this);
  // Setting the model also gives the view a new selection model, so this has to come before
  // connectUi() connects to selectionModel().
  tableView_->setModel(model_);
  tableView_->setItemDelegate(itemDelegate_);

  welcomeView_ = new QWidget(listArea_);
  welcomeView_->setObjectName(QStringLiteral("welcomeView"));
  // This view lies over the table, so mouse events are let through to what is below it.
  welcomeView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  welcomeImageView_ = new DisableDropDragImageView(welcomeView_);
  welcomeImageView_->setObjectName(QStringLiteral("welcomeImageView"));
  welcomeImageView_->setFixedSize(120, 120);
  welcomeLabel1_ = new QLabel(welcomeView_);
  welcomeLabel1_->setObjectName(QStringLiteral("welcomeLabel1"));
  welcomeLabel1_->setAlignment(Qt::AlignCenter);
  welcomeLabel1_->setWordWrap(true);
  welcomeLabel2_ = new QLabel(welcomeView_);
  welcomeLabel2_->setObjectName(QStringLiteral("welcomeLabel2"));
  welcomeLabel2_->setAlignment(Qt::AlignCenter);
  welcomeLabel2_->setWordWrap(true);
  auto* welcomeLayout = new QVBoxLayout(welcomeView_);
  welcomeLayout->setContentsMargins(24, 0, 24, 0);
  welcomeLayout->setSpacing(12);
  welcomeLayout->addStretch();
  welcomeLayout->addWidget(welcomeImageView_, 0, Qt::AlignHCenter);
  welcomeLayout->addWidget(welcomeLabel1_);
  welcomeLayout->addWidget(welcomeLabel2_);
  welcomeLayout->addStretch(2);

  statusLabel_ = new QLabel(listArea_);
  statusLabel_->setObjectName(QStringLiteral("statusLabel"));
  statusLabel_->setAlignment(Qt::AlignCenter);

  noResultLabel_ = new QLabel(listArea_);
  noResultLabel_->setObjectName(QStringLiteral("noResultLabel"));
  noResultLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  noResultLabel_->setWordWrap(true);
  noResultLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);

  // Stays empty until selectTagViewController() puts the picker in on first use.
  selectTagContainer_ = new QWidget(listArea_);
  selectTagContainer_->setObjectName(QStringLiteral("selectTagContainer"));
}

void ChatListViewController::connectUi() {
  auto* field = static_cast<ListSearchField*>(searchTextField_);
  field->cancelOperation = [this] { cancelSearchAction(); };
  field->setProperty(ShortcutKeyUtil::kFieldTakesEscProperty, true);
  field->commandDone = [this] { searchFieldCommandDone(); };
  // textEdited is sent for the user's typing and not for setText(), so text changed by code does
  // not come back here as a search.
  connect(searchTextField_, &QLineEdit::textEdited, this, [this](const QString& text) { controlTextDidChange(text); });
  connect(cancelSearchBtn_, &QPushButton::clicked, this, [this] { cancelSearchAction(); });
  connect(addBtn_, &QPushButton::clicked, this, [this] { plusButtonAction(); });
  connect(moreButton_, &QPushButton::clicked, this, [this] { onMoreButton(); });
  connect(selectTagButton_, &QPushButton::clicked, this, [this] { onSelectTagButton(); });
  connect(tagButtonViewBackButton_, &QPushButton::clicked, this, [this] { onTagBackButton(); });
  // Tied to the selection model the table has now. Another setModel() call would bring a new one,
  // and this connection would stay with the old.
  connect(tableView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { tableViewSelectionDidChange(); });
  connect(tableView_, &ChatListEventTableView::tableViewClickGestureClick, this,
          [this](const QPoint& at) { tableViewClickGestureClick(at); });
  connect(tableView_, &ChatListEventTableView::tableViewClickGestureDoubleClick, this,
          [this](const QPoint& at) { tableViewClickGestureDoubleClick(at); });
  connect(tableView_, &ChatListEventTableView::tableViewRightClick, this,
          [this](const QPoint& at, const QPoint& global) { tableViewRightClick(at, global); });
  // Rows are refilled when they are painted, so a redraw is enough to show new names, and unlike a
  // reload it keeps the selection.
  connect(displayNames_, &chatlist::ChatListDisplayNames::namesChanged, this, [this] { model_->refreshAll(); });
}

void ChatListViewController::customUI() {
  const QColor window = palette::windowBackground();
  setBackground(this, window);
  setBackground(topLIneView_, palette::separator());

  listsearchheader::style({searchContentView_, searchImgView_, searchTextField_, cancelSearchBtn_}, addBtn_, window,
                          listsearchheader::IconSize::AtMostButton);
  setButtonImage(moreButton_, QStringLiteral("icon_chatlist_more"), palette::mainText());
  setButtonImage(tagButtonViewBackButton_, QStringLiteral("icon_chatlist_back"), palette::mainText());

  setBackground(tableView_, window);
  setBackground(tableView_->viewport(), window);
  setBackground(listArea_, window);

  welcomeImageView_->setImage(StyleUtil::getImageByName(QStringLiteral("image_contact_light")));
  setTextColor(welcomeLabel1_, palette::progress());
  welcomeLabel1_->setText(foundation::localized(QStringLiteral("msg_empty_chat1")));
  setTextColor(welcomeLabel2_, palette::welcomeText());
  welcomeLabel2_->setText(foundation::localized(QStringLiteral("msg_empty_chat2")));

  setTextColor(statusLabel_, Qt::white);
  statusLabel_->setText(foundation::localized(QStringLiteral("msg_data_sync")));
  widgetcolors::fillWindow(statusLabel_, palette::black(0.8));
  statusLabel_->setHidden(true);

  noResultLabel_->setFont(DefaultStyle::systemFont(14));
  setTextColor(noResultLabel_, palette::secondaryText());
  noResultLabel_->setText(foundation::localized(QStringLiteral("No Search Results")));
  // From here on its visibility follows the search: reloadTable() and deselectAllItem() show it
  // when a running search has no results.
  noResultLabel_->setHidden(true);
}

void ChatListViewController::configTagButtonView() {
  tagButtonTitleView_->setAutoFillBackground(false);
  tagButtonArrowImageName_ = QStringLiteral("icon_chatlist_arrowdown");
  tagButtonArrowImgView_->setImage(StyleUtil::getImageByName(tagButtonArrowImageName_));
  tagButtonImgView_->setImage(StyleUtil::getImageByName(QStringLiteral("icon_chatlist_tag")));
  tagButtonLabel_->setText(foundation::localized(QStringLiteral("All")));
  tagButtonLabel_->setFont(DefaultStyle::systemFont(15));
  setTextColor(tagButtonLabel_, palette::mainText());
  tagButtonViewBackButton_->setHidden(true);
  // Starts with the picker closed. With false this only hides the container and sets the arrow, so
  // the picker itself is not created yet.
  setSelectTagMode(false);
  // The text and font set above change the title's size hint, so the placing comes after them.
  layoutTagButton();
}

void ChatListViewController::layoutTagButton() {
  // (40 - 24) / 2 = 8, which leaves the same space above and below the button.
  const int y = (kTagBarHeight - kBackButtonSize) / 2;
  tagButtonViewBackButton_->setGeometry(8, y, kBackButtonSize, kBackButtonSize);
  tagButtonTitleView_->adjustSize();
  const QSize title = tagButtonTitleView_->sizeHint();
  // Leaves 16 free at the right edge. With a bar 300 wide and a leading of 40 the limit is 300 -
  // 40 - 16 = 244, so a title that wants 120 gets 120 and one that wants 400 gets 244. A bar too
  // narrow for both margins gives 0, not a negative width.
  const int maxWidth = std::max(0, tagBar_->width() - tagButtonTitleViewLeading_ - 16);
  tagButtonTitleView_->setGeometry(tagButtonTitleViewLeading_, 0, std::min(title.width(), maxWidth), kTagBarHeight);
  // The click area takes the width just given to the title but has its own leading, so the two
  // leading values have to be changed together.
  selectTagButton_->setGeometry(selectTagButtonLeading_, 0, tagButtonTitleView_->width(), kTagBarHeight);
  // The button overlaps the title view, its sibling, and has to be on top to get the clicks.
  selectTagButton_->raise();
}

void ChatListViewController::layoutOverlays() {
  const QRect area = listArea_->rect();
  tableView_->setGeometry(area);
  welcomeView_->setGeometry(area);
  selectTagContainer_->setGeometry(area);
  statusLabel_->setGeometry(0, 0, area.width(), 28);
  // In an area of 300 by 500 the label starts at 24, 40 and is 252 wide and 460 high.
  noResultLabel_->setGeometry(area.adjusted(24, 40, -24, 0));
  // Puts the picker above the table and the labels, so that it covers them while it is visible.
  selectTagContainer_->raise();
}

void ChatListViewController::resizeEvent(QResizeEvent* event) {
  DNMRAlertBaseViewController::resizeEvent(event);
  // The children of the list area are placed by hand; make the layout place the area first.
  if (QLayout* root = layout()) root->activate();
  layoutOverlays();
  // The limit on the title's width comes from the bar's width, which the layout has just changed.
  layoutTagButton();
}

// ---------------------------------------------------------------------------------------------
// Appearance
// ---------------------------------------------------------------------------------------------

void ChatListViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  // The window being restored by the window system is not the list appearing again.
  if (event->spontaneous()) return;
  layoutOverlays();
  layoutTagButton();
  // Without a reported change the rows of the last showing are kept and no reload is started here.
  if (DataBaseManager::instance().chatRoomDataUpdate()) {
    getChatRoomData();
    getExpiredMessageDataAsync();
  }
  getTagList();
  // A token of 0 means not registered. The test keeps a second show event without a hide in
  // between from adding another observer, which would handle every notification twice.
  if (chatlistDataUpdateToken_ == 0) {
    QPointer<ChatListViewController> weakSelf(this);
    chatlistDataUpdateToken_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kChatlistDataUpdateNotification, {}, platform::DispatchQueue::main(),
        [weakSelf](const platform::Notification& notification) {
          if (weakSelf) weakSelf->chatListDataReloadNotify(notification);
        });
  }
  setupMessageNotification();
  setupMessageIncomingNotification();
  setupMessageUpdateMutliNotification();
  // Puts the highlight back on the chosen chat. If this changes the selection, setSelectRoom()
  // finds the same chat and sends no signal, so showing the list does not open the chat again.
  if (chatlist::rowRoom(selectRoom_) || chatlist::rowGroup(selectRoom_)) selectRowOfSelectRoom();
  requestDraftList();
}

void ChatListViewController::hideEvent(QHideEvent* event) {
  DNMRAlertBaseViewController::hideEvent(event);
  // When the window system hides the window, for example on minimising, the observers and a
  // running search stay as they are.
  if (event->spontaneous()) return;
  removeAppearanceObservers();
  cancelSearchAction();
  searchDataSourceAndUpdateTableView();
}

// ---------------------------------------------------------------------------------------------
// Main window requests
// ---------------------------------------------------------------------------------------------

void ChatListViewController::scrollToUnread() {
  // The search runs over shownRows(), the same rows reloadTable() gives the model, so the result
  // can be used as a model row.
  const std::optional<int> row = chatlist::scrollToUnreadRow(shownRows());
  if (!row) return;
  // EnsureVisible scrolls no further than needed, and not at all when the row is already in view.
  tableView_->scrollTo(model_->index(*row), QAbstractItemView::EnsureVisible);
}

// Keeps the flag, the container and the arrow picture in step, so the mode should be changed
// through this method and not by writing selectTagMode_.
void ChatListViewController::setSelectTagMode(bool selectTagMode) {
  selectTagMode_ = selectTagMode;
  if (selectTagMode) {
    // Called for its side effect: the first opening creates the picker inside the container.
    selectTagViewController();
    selectTagContainer_->raise();
  }
  selectTagContainer_->setVisible(selectTagMode);
  tagButtonArrowImageName_ =
      selectTagMode ? QStringLiteral("icon_chatlist_arrowup") : QStringLiteral("icon_chatlist_arrowdown");
  tagButtonArrowImgView_->setImage(StyleUtil::getImageByName(tagButtonArrowImageName_));
}

SelectTagViewController* ChatListViewController::selectTagViewController() {
  // The early return also keeps the container from getting a second layout and the picker's
  // signals from being connected twice.
  if (selectTagViewController_) return selectTagViewController_;
  selectTagViewController_ = new SelectTagViewController(selectTagContainer_);
  selectTagContainer_->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(selectTagContainer_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(selectTagViewController_);
  connect(selectTagViewController_, &SelectTagViewController::didSelectTag, this,
          [this](const TagModelPtr& tagModel) { didSelectTag(tagModel); });
  connect(selectTagViewController_, &SelectTagViewController::reloadTagList, this, [this] { reloadTagList(); });
  return selectTagViewController_;
}

void ChatListViewController::deselectAllItem() {
  if (chatlist::rowIsNull(selectRoom_)) return;
  // The lost selection is not a choice: nobody is told.
  reloadingTable_ = true;
  // The selection change is reported before this call returns, so the flag has to be up for just
  // this one line.
  tableView_->clearSelection();
  reloadingTable_ = false;
  // The label is visible only while a search is on and has found nothing; outside a search an
  // empty result list does not count.
  noResultLabel_->setHidden(!searching_ || !searchResult_.isEmpty());
  lastSelectRow_ = -1;
  // A null room pointer is how this class stores that no chat is chosen. It is written directly,
  // past setSelectRoom().
  selectRoom_ = ChatRoomPtr();
}

void ChatListViewController::focusSearchBar() {
  searchTextField_->setFocus(Qt::OtherFocusReason);
}

void ChatListViewController::hideTableViewForToolTip(bool hide) {
  tableView_->setHidden(hide);
}

// ---------------------------------------------------------------------------------------------
// Table, selection and clicks
// ---------------------------------------------------------------------------------------------

void ChatListViewController::setSelectRoom(const chatlist::ChatListRow& row) {
  // Clearing the choice is silent: chatroomOrGroupDidSelect is sent for a real chat only.
  if (chatlist::rowIsNull(row)) {
    selectRoom_ = ChatRoomPtr();
    return;
  }
  // The signal goes out before selectRoom_ changes, so a directly connected slot still finds the
  // former chat there. A newer record of the same chat replaces the stored one without a signal.
  if (!chatlist::sameChat(selectRoom_, row)) Q_EMIT chatroomOrGroupDidSelect(row);
  selectRoom_ = row;
}

// Follows a choice made elsewhere without announcing it: selectRoom_ is written directly, and the
// raised flag makes tableViewSelectionDidChange() ignore what the table reports.
void ChatListViewController::showSelectionOf(const chatlist::ChatListRow& row) {
  if (chatlist::rowIsNull(row) || chatlist::sameChat(selectRoom_, row)) return;
  selectRoom_ = row;
  reloadingTable_ = true;
  const int shown = chatlist::indexOfSameChat(shownRows(), row);
  if (shown >= 0) {
    selectShownRow(shown);
  } else {
    // A chat that is not among the shown rows, say during a search, still becomes selectRoom_. The
    // table has no highlight for it until a later reload finds its row.
    tableView_->clearSelection();
  }
  reloadingTable_ = false;
  // Has to be set here, because the muted selection handler, which normally keeps this value, did
  // not run.
  lastSelectRow_ = shown;
}

void ChatListViewController::reloadTable() {
  reloadingTable_ = true;
  // The reset drops the view's selection. With the flag up, no selection report on the way can
  // reach setSelectRoom() and clear selectRoom_, which is needed below to find the row again.
  model_->setRows(shownRows());
  reloadingTable_ = false;
  noResultLabel_->setHidden(!searching_ || !searchResult_.isEmpty());
  lastSelectRow_ = -1;
  // Runs with the flag down, so the selection handler records the new position. A chosen chat that
  // moved from row 5 to row 0 ends with lastSelectRow_ at 0, and no signal is sent as it is the
  // same chat. If it is not shown any more, selectRoom_ is kept and lastSelectRow_ stays -1.
  if (!chatlist::rowIsNull(selectRoom_)) selectRowOfSelectRoom();
}

void ChatListViewController::selectShownRow(int row) {
  // Checked against the model, since the index is made from it; shownRows() can already differ
  // before the next reload.
  if (row < 0 || row >= model_->rowCount()) return;
  // Selecting the row that is already the selected one changes nothing and so sends no
  // selectionChanged.
  tableView_->selectionModel()->select(model_->index(row), QItemSelectionModel::ClearAndSelect);
}

void ChatListViewController::selectRowOfSelectRoom() {
  const int row = chatlist::indexOfSameChat(shownRows(), selectRoom_);
  // When the chat is not shown, the table's present selection is left as it is.
  if (row >= 0) selectShownRow(row);
}

void ChatListViewController::tableViewSelectionDidChange() {
  if (reloadingTable_) return;
  const QModelIndexList selected = tableView_->selectionModel()->selectedRows();
  // The view repaints the rows whose selection changed; the rest of the list stays as painted.
  lastSelectRow_ = selected.isEmpty() ? -1 : selected.first().row();
  const QList<chatlist::ChatListRow>& rows = shownRows();
  // The row number comes from the model but is used on shownRows(), which may have become shorter
  // since the last reload, so the range is checked.
  if (lastSelectRow_ >= 0 && lastSelectRow_ < rows.size()) {
    setSelectRoom(rows.at(lastSelectRow_));
  } else {
    // Reached when the selection became empty without the flag up; the chosen chat is then
    // forgotten, without a signal.
    setSelectRoom(ChatRoomPtr());
  }
}

void ChatListViewController::tableViewClickGestureClick(const QPoint& viewportPos) {
  const QModelIndex index = tableView_->indexAt(viewportPos);
  // A click below the last row gives an invalid index and is ignored, so it does not clear the
  // choice.
  if (!index.isValid() || index.row() >= shownRows().size()) return;
  // A copy, because selecting the row can run slots that change the list, and the row is used
  // again after that.
  const chatlist::ChatListRow row = shownRows().at(index.row());
  // Has to be read before the selection, which itself changes selectRoom_.
  const bool alreadyShown = chatlist::sameChat(selectRoom_, row);
  // Selecting another chat tells the main window through the selection; the chat already shown
  // is told again here, so every click opens its chat exactly once.
  selectShownRow(index.row());
  // With chat A chosen, a click on B sends the signal from setSelectRoom() and alreadyShown is
  // false here. A second click on B leaves the selection unchanged, so this line sends the only
  // signal.
  if (alreadyShown) Q_EMIT chatroomOrGroupDidSelect(row);
}

void ChatListViewController::tableViewClickGestureDoubleClick(const QPoint& viewportPos) {
  const QModelIndex index = tableView_->indexAt(viewportPos);
  if (!index.isValid() || index.row() >= shownRows().size()) return;
  // The first click of the pair was already reported on its release, so the chat has been selected
  // in the list as well by now.
  Q_EMIT openInNewWindow(shownRows().at(index.row()), true);
}

void ChatListViewController::tableViewRightClick(const QPoint& viewportPos, const QPoint& globalPos) {
  const QModelIndex index = tableView_->indexAt(viewportPos);
  if (!index.isValid() || index.row() >= shownRows().size()) return;
  // The selection is not touched: the menu acts on the row under the pointer, which can be another
  // chat than selectRoom_.
  ChatListContextMenu::popup(*menuHost_, shownRows().at(index.row()), globalPos);
}

void ChatListViewController::checkStartChatViewNeedShow() {
  // Tests the whole list and not the shown rows, so a search without results does not bring up the
  // empty-list view; noResultLabel_ is there for that case.
  welcomeView_->setHidden(!dataSource_.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Menus and buttons
// ---------------------------------------------------------------------------------------------

QMenu* ChatListViewController::createAddMenu(QWidget* parent) {
  return newconversationmenu::make(parent, QStringLiteral("addMenu"), !options_.disableSB);
}

// The enabled states are worked out once, while the menu is built. A menu kept for later would
// show old states, so each opening needs a new one.
QMenu* ChatListViewController::createMoreMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("moreMenu"));
  QAction* edit =
      menu->addAction(foundation::localized(QStringLiteral("Edit chat list")), this, [this] { onEditChatList(); });
  edit->setEnabled(!dataSource_.isEmpty());
  bool unread = false;
  for (const chatlist::ChatListRow& row : dataSource_) {
    const auto room = chatlist::rowRoom(row);
    const auto group = chatlist::rowGroup(row);
    // Either pointer can be null, so each is tested before its badge is read. One badge above 0
    // settles the question: with badges 0, 3, 5 the loop stops at the second row.
    if ((room && room->badge > 0) || (group && group->badge > 0)) {
      unread = true;
      break;
    }
  }
  QAction* read =
      menu->addAction(foundation::localized(QStringLiteral("Read chat list")), this, [this] { onReadChatList(); });
  read->setEnabled(unread);
  return menu;
}

void ChatListViewController::plusButtonAction() {
  QMenu* menu = createAddMenu(this);
  // The controller is the menu's parent, so without this attribute every opening would leave a
  // menu behind until the controller itself is destroyed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // popup() returns while the menu is still open, which is why the menu lives on the heap and
  // deletes itself on closing.
  menu->popup(QCursor::pos());
}

void ChatListViewController::onMoreButton() {
  QMenu* menu = createMoreMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(QCursor::pos());
}

void ChatListViewController::onSelectTagButton() {
  // The same button opens and closes the picker.
  setSelectTagMode(!selectTagMode_);
}

void ChatListViewController::onEditChatList() {
  ChatListContextMenu::editChatList(*menuHost_);
}

void ChatListViewController::onReadChatList() {
  ChatListContextMenu::readChatList(*menuHost_);
}

// ---------------------------------------------------------------------------------------------
// Display names of the rows
// ---------------------------------------------------------------------------------------------

QString ChatListViewController::chatTableViewCellGetDisplayNameFromAccountName(const QString& accountName) {
  // Serves the row cells through the display-name delegate. A name that changes later is announced
  // by namesChanged, which redraws the rows and so leads to a new request.
  return displayNames_->displayName(accountName);
}

QString ChatListViewController::chatTableViewCellGetPhotoKeyFromAccountName(const QString&) {
  return {};
}
