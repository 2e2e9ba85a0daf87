// BoardTagViewController: the window, the list with its ticks, the search, Done and Cancel, and
// the live label events.
#include "ui/kanban/BoardTagViewController.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/ListSearchHeader.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/kanban/BoardTagViewControllerTable.h"
#include "ui/kanban/ColorCollectionViewItem.h"

namespace {

const QString kBackgroundColor = QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND);
const QString kLineColor = QStringLiteral(DNMR_HEX_SEPARATOR);
const QString kFieldTextColor = QStringLiteral(DNMR_HEX_INK_MEDIUM);
const QString kPlaceholderColor = QStringLiteral(DNMR_HEX_SECONDARY_TEXT);
const QString kCreateTextColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
const QString kSearchKey = QStringLiteral("btn_search");
const QString& kCancelKey = foundation::textkey::kCancel;
const QString& kDoneKey = foundation::textkey::kDone;
const QString kNewLabelKey = QStringLiteral("New Label");
const QString kEditKey = QStringLiteral("btn_edit");
const QString kDeleteLabelKey = QStringLiteral("Delete Label");
constexpr qint64 kBorderedStyle = 1;
constexpr qint64 kGradientStyle = 2;
// Kanban events after which the labels may have changed: the kanban, its labels, its viewers.
constexpr qint64 kLabelEventTypes[] = {405, 414, 419};

// Reads a number from loosely typed event data. Text such as "405.0" fails as a whole number but
// passes as a real and gives 405; a missing value fails both and gives nothing.
std::optional<qint64> integerOf(const QVariant& value) {
  bool ok = false;
  const qint64 number = value.toLongLong(&ok);
  if (ok) return number;
  const double real = value.toDouble(&ok);
  // Text such as "inf" or "nan" also converts to a real, but has no whole number to give.
  if (ok && std::isfinite(real)) return static_cast<qint64>(real);
  return std::nullopt;
}

QWidget* line(QWidget* parent) {
  auto* view = new QWidget(parent);
  view->setFixedHeight(1);
  widgetcolors::fillWindow(view, StyleUtil::colorWithHex(kLineColor));
  return view;
}

}  // namespace

// Only the widgets are built here. The model and the observer come with the first show, in
// viewDidLoad, so model_ is null until then and methods that may run earlier test for it.
BoardTagViewController::BoardTagViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  setupUi();
  setupEditor();
}

BoardTagViewController::~BoardTagViewController() {
  // A window that was not shown has registered no observer, so there is nothing to remove.
  if (observer_ != 0) platform::NotificationCenter::defaultCenter().removeObserver(observer_);
}

QMenu* BoardTagViewController::rowMenu() const {
  return rowMenu_.data();
}

void BoardTagViewController::setupUi() {
  widgetcolors::fillWindow(this, StyleUtil::colorWithHex(kBackgroundColor));

  auto* searchContentView = new QWidget(this);
  widgetcolors::fillWindow(searchContentView, StyleUtil::colorWithHex(kBackgroundColor));
  auto* searchBG = new foundation::LayerView(searchContentView);
  searchBGView_ = searchBG;
  searchBG->setLayerBackgroundColor(StyleUtil::colorWithHex(kBackgroundColor));
  searchBG->setLayerCornerRadius(16);
  listsearchheader::addCardShadow(searchBG);
  searchBG->setFixedHeight(36);
  auto* searchImageView = new QLabel(searchBG);
  searchImageView->setFixedSize(16, 16);
  searchImageView->setScaledContents(true);
  searchImageView->setPixmap(QPixmap::fromImage(
      StyleUtil::getImageByName(QStringLiteral("icon_chatlist_search"), StyleUtil::colorWithHex(kPlaceholderColor))));
  searchTextField_ = new QLineEdit(searchBG);
  searchTextField_->setFrame(false);
  searchTextField_->setFont(DefaultStyle::systemFont(16));
  QPalette fieldPalette = searchTextField_->palette();
  fieldPalette.setColor(QPalette::Text, StyleUtil::colorWithHex(kFieldTextColor));
  fieldPalette.setColor(QPalette::PlaceholderText, StyleUtil::colorWithHex(kPlaceholderColor));
  // A clear base lets the rounded search background show through the field.
  fieldPalette.setColor(QPalette::Base, Qt::transparent);
  searchTextField_->setPalette(fieldPalette);
  searchTextField_->setPlaceholderText(foundation::localized(kSearchKey));
  // Routes the field's keys through eventFilter, which handles Escape and Return.
  searchTextField_->installEventFilter(this);
  connect(searchTextField_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // The button is created further down. That is in time, as the lambda runs only when the text
    // changes, and the field stays empty during setup.
    searchClearButton_->setHidden(text.isEmpty());
    filterWithText(text);
  });
  searchClearButton_ = new CursorButton(searchBG);
  searchClearButton_->setFixedSize(16, 16);
  listsearchheader::setButtonImage(searchClearButton_, QStringLiteral("icon_sign_close"),
                                   StyleUtil::colorWithHex(kPlaceholderColor),
                                   listsearchheader::IconSize::AtMostButton);
  searchClearButton_->setHidden(true);
  connect(searchClearButton_, &QPushButton::clicked, this, [this] { clearSearch(); });
  auto* searchLayout = new QHBoxLayout(searchBG);
  searchLayout->setContentsMargins(12, 0, 10, 0);
  searchLayout->setSpacing(8);
  searchLayout->addWidget(searchImageView);
  searchLayout->addWidget(searchTextField_, 1);
  searchLayout->addWidget(searchClearButton_);
  auto* searchContentLayout = new QHBoxLayout(searchContentView);
  searchContentLayout->setContentsMargins(16, 12, 16, 12);
  searchContentLayout->addWidget(searchBG);

  createTagButton_ = new CursorButton(this);
  createTagButton_->setFixedHeight(48);
  createTagButton_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
  auto* createTagImgView = new QLabel(createTagButton_);
  createTagImgView->setFixedSize(20, 20);
  createTagImgView->setScaledContents(true);
  // As the other label lists show it: a tint would cover the plus, since the picture has two colours.
  createTagImgView->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_chatlist_tagadd"))));
  // Mouse events pass through the picture, and through the text below, to the button, so its whole
  // surface acts as one target.
  createTagImgView->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* createTagLabel = new QLabel(foundation::localized(kNewLabelKey), createTagButton_);
  createTagLabel->setFont(DefaultStyle::systemFont(15));
  QPalette createPalette = createTagLabel->palette();
  createPalette.setColor(QPalette::WindowText, StyleUtil::colorWithHex(kCreateTextColor));
  createTagLabel->setPalette(createPalette);
  createTagLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* createLayout = new QHBoxLayout(createTagButton_);
  createLayout->setContentsMargins(16, 0, 16, 0);
  createLayout->setSpacing(12);
  createLayout->addWidget(createTagImgView);
  createLayout->addWidget(createTagLabel, 1);
  connect(createTagButton_, &QPushButton::clicked, this, [this] { openCreateEditor(); });

  tagTableView_ = new BoardTagTableView(this);
  QPalette tablePalette = tagTableView_->palette();
  tablePalette.setColor(QPalette::Base, StyleUtil::colorWithHex(kBackgroundColor));
  tagTableView_->setPalette(tablePalette);
  // The count, the binding and the click handlers all go through shownTags(), so a row number
  // means the same label in each of them, with or without a search.
  tagTableView_->rowCount = [this] { return static_cast<int>(shownTags().size()); };
  tagTableView_->bindCell = [this](BoardTagTableCellView& cell, int row) {
    // There is no range check here: the table must ask only for rows below the rowCount it was
    // given. After a change of the list, reloadTable has to follow so that the table reads the
    // count again.
    const BoardTagPtr& tag = shownTags().at(row);
    cell.setDelegate(this);
    cell.setData(tag);
    // The tick is worked out from the selected ids at each binding and not stored in the label, so
    // reloading the cells is enough to show a changed selection.
    cell.showSelected(isTicked(tag));
  };
  tagTableView_->rowClicked = [this](int row) { tableViewClickedRow(row); };
  tagTableView_->rowMenuRequested = [this](int row, const QPoint& pos) { showMenuForRow(row, pos); };

  cancelButton_ = new BVStyleButton(this);
  cancelButton_->setupStyle(kBorderedStyle, foundation::localized(kCancelKey));
  cancelButton_->setFixedHeight(36);
  connect(cancelButton_, &QPushButton::clicked, this, [this] { onCancelButton(); });
  saveButton_ = new BVStyleButton(this);
  saveButton_->setupStyle(kGradientStyle, foundation::localized(kDoneKey));
  saveButton_->setFixedHeight(36);
  connect(saveButton_, &QPushButton::clicked, this, [this] { onDoneButton(); });

  auto* buttons = new QHBoxLayout();
  buttons->setContentsMargins(16, 12, 16, 16);
  buttons->setSpacing(12);
  buttons->addWidget(cancelButton_, 1);
  buttons->addWidget(saveButton_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(searchContentView);
  layout->addWidget(line(this));
  layout->addWidget(createTagButton_);
  layout->addWidget(line(this));
  // The list has the only stretch in this column, so it takes the extra height when the window
  // grows.
  layout->addWidget(tagTableView_, 1);
  layout->addWidget(line(this));
  layout->addLayout(buttons);
  setMinimumSize(360, 420);
}

void BoardTagViewController::setKanbanData(const KanbanDataPtr& kanban) {
  kanbanData_ = kanban;
  // Before the first show there is no model; viewDidLoad then hands over the stored kanban.
  if (model_) model_->setKanbanData(kanban);
}

void BoardTagViewController::setSelectedTagIds(const QList<qint64>& ids) {
  selectedTagIds_ = ids;
  // Replaces the whole selection. Before loading, the ids are only kept, and viewDidLoad adds the
  // card's labels to them.
  if (loaded_) reloadTable();
}

bool BoardTagViewController::isTicked(const BoardTagPtr& tag) const {
  // A label without an id cannot be ticked, since the selection is a list of ids.
  return tag && tag->tagId && selectedTagIds_.contains(*tag->tagId);
}

// ---------------------------------------------------------------- Loading

void BoardTagViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  // Spontaneous shows come from the window system, for example when a minimized window is
  // restored, and do not load the labels again.
  if (event->spontaneous()) return;
  // Must come before the request below, because it creates model_. It runs once, while the request
  // is repeated at each show made by the program.
  if (!loaded_) viewDidLoad();
  model_->getKanbanTagsFromServer();
}

void BoardTagViewController::viewDidLoad() {
  loaded_ = true;
  model_ = BoardTagSettingModel::create();
  // Passes on what was set before the model existed.
  model_->setKanbanData(kanbanData_);
  model_->setCardData(cardData_);
  // The model's callbacks and the observer may outlive this window. They hold a QPointer, which
  // turns null when the window is destroyed, so a late answer does nothing.
  QPointer<BoardTagViewController> self(this);
  model_->setErrorAlert([self](const QString& message) {
    if (self) self->showAlert(message);
  });
  model_->setDataLoading([self](bool loading) {
    if (self) self->hudShow(loading);
  });
  model_->setUpdateKanbanTags([self](const QList<BoardTagPtr>& tags) {
    if (self) self->updateKanbanTags(tags);
  });
  if (cardData_) {
    // Adds the card's labels to the ids already set without repeating one: ids 3 with a card
    // holding 3 and 5 give 3 and 5. A repeated id would come out twice in onDoneButton.
    for (const BoardTagPtr& tag : cardData_->tags)
      if (tag && tag->tagId && !selectedTagIds_.contains(*tag->tagId)) selectedTagIds_ << *tag->tagId;
  }
  // Posted on the GUI thread: handled as it is posted.
  observer_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kKanbanWebSocketNotification, QVariant(), nullptr,
      [self](const platform::Notification& notification) {
        if (self) self->receivedWebsocket(notification.object);
      });
  // Binds the rows at once with what is known so far; the server's answer reloads them through
  // updateKanbanTags.
  reloadTable();
}

void BoardTagViewController::updateKanbanTags(const QList<BoardTagPtr>& tags) {
  // The label objects are replaced, but the ticks survive because they are kept by id.
  tags_ = tags;
  // During a search the matches must be built again from the new list, as searchTags_ still holds
  // the old objects. filterWithText reloads the table itself.
  if (searching_)
    filterWithText(searchTextField_->text());
  else
    reloadTable();
}

void BoardTagViewController::receivedWebsocket(const QVariant& object) {
  // Takes an event apart step by step and drops it at the first part that does not fit. Without a
  // model there is nothing to refresh, and the first show loads the labels anyway.
  if (!model_ || object.typeId() != QMetaType::QVariantMap) return;
  const QVariant payloadValue = object.toMap().value(QStringLiteral("payload"));
  if (payloadValue.typeId() != QMetaType::QVariantMap) return;
  const QVariantMap payload = payloadValue.toMap();
  const std::optional<qint64> type = integerOf(payload.value(QStringLiteral("remoteControlType")));
  const std::optional<qint64> kanbanId = integerOf(payload.value(QStringLiteral("kanbanId")));
  if (!type || !kanbanId) return;
  // Only the listed types lead to a request: 414 passes, 401 does not.
  if (std::find(std::begin(kLabelEventTypes), std::end(kLabelEventTypes), *type) == std::end(kLabelEventTypes)) return;
  const KanbanDataPtr& kanban = model_->kanbanData();
  // The notification is shared by all kanbans, so events of another one are ignored here.
  if (!kanban || kanban->kanbanId != kanbanId) return;
  // The event serves only as a signal; the labels themselves are fetched again, and the list
  // changes when updateKanbanTags is called.
  model_->getKanbanTagsFromServer();
}

// ---------------------------------------------------------------- The list

void BoardTagViewController::reloadTable() {
  tagTableView_->reloadCells();
}

void BoardTagViewController::tableViewClickedRow(int row) {
  const QList<BoardTagPtr>& shown = shownTags();
  // Rows outside the list, null labels and labels without an id leave the selection alone.
  if (row >= 0 && row < shown.size() && shown.at(row) && shown.at(row)->tagId) {
    const qint64 tagId = *shown.at(row)->tagId;
    // A click toggles: with 3 and 7 ticked, a click on 7 leaves 3, and another click puts 7 back
    // at the end. This order is the one onDoneButton reports.
    if (selectedTagIds_.contains(tagId))
      selectedTagIds_.removeAll(tagId);
    else
      selectedTagIds_ << tagId;
  }
  reloadTable();
}

void BoardTagViewController::showMenuForRow(int row, const QPoint& globalPos) {
  const QList<BoardTagPtr>& shown = shownTags();
  if (row < 0 || row >= shown.size()) return;
  // A copy of the pointer and not a reference into the list, because a live event may replace the
  // list while the menu is open. The actions then still concern the label that was clicked,
  // whatever row it has by now.
  const BoardTagPtr tag = shown.at(row);
  // Drops a menu that is still open. One that was closed has deleted itself and left rowMenu_
  // null.
  if (rowMenu_) rowMenu_->deleteLater();
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<BoardTagViewController> self(this);
  menu->addAction(foundation::localized(kEditKey), this, [self, tag] {
    if (self && tag) self->openEditEditor(tag);
  });
  menu->addAction(foundation::localized(kDeleteLabelKey), this, [self, tag] {
    if (self && tag) self->confirmDeleteTag(tag);
  });
  rowMenu_ = menu;
  // Returns at once, so the actions run later from the event loop; that is why they capture the
  // label and a guarded pointer to the window.
  menu->popup(globalPos);
}

void BoardTagViewController::boardTagTableCellViewPressMoreButton(BoardTagTableCellView* cell) {
  const int row = tagTableView_->rowOfCell(cell);
  // A negative row means the table could not place the cell, and no menu is opened.
  if (row < 0) return;
  // The cell is painted and has no widget position to ask for, so the menu opens at the mouse
  // pointer.
  showMenuForRow(row, QCursor::pos());
}

// ---------------------------------------------------------------- Search

void BoardTagViewController::filterWithText(const QString& text) {
  // An empty text ends the search, which is different from a search without matches: there
  // searching_ stays true and the list is empty.
  if (text.isEmpty()) {
    searchTags_.clear();
    searching_ = false;
  } else {
    searchTags_.clear();
    // Matches any part of the title regardless of case, so "ur" finds "Urgent". The search runs
    // over the full list and not the last matches, so deleting a character brings labels back.
    for (const BoardTagPtr& tag : tags_)
      if (tag && tag->title.contains(text, Qt::CaseInsensitive)) searchTags_ << tag;
    searching_ = true;
  }
  reloadTable();
}

void BoardTagViewController::clearSearch() {
  searchTextField_->clear();
  searchClearButton_->setHidden(true);
  // Clearing a filled field already filters through textChanged. This call covers a field that was
  // empty, for which Qt sends no signal.
  filterWithText(QString());
}

bool BoardTagViewController::eventFilter(QObject* watched, QEvent* event) {
  // A swatch takes its press, so that its release picks the colour.
  if (auto* item = qobject_cast<ColorCollectionViewItem*>(watched); item && colorItems_.contains(item)) {
    if (event->type() == QEvent::MouseButtonPress) return true;
    // The widget that was pressed also receives the release when the pointer has left it. The
    // rectangle test lets the user drag off a swatch to change nothing.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        item->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
      // The position among the swatches is turned into the palette's colour number. The contains
      // test above ensures that indexOf finds the item.
      setEditTagColor(DefaultStyle::getKanbanCardColorIndex(static_cast<int>(colorItems_.indexOf(item))));
      return true;
    }
  }
  if (watched == searchTextField_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      clearSearch();
      // Consumed here, so Escape empties the search and does not reach the field or the window
      // behind it.
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // The list already follows the typing, so Return has nothing more to search for. It is
      // consumed in either case.
      if (searchTextField_->text().isEmpty()) filterWithText(QString());
      return true;
    }
  }
  return DNMRAlertBaseViewController::eventFilter(watched, event);
}

// ---------------------------------------------------------------- Done and Cancel

void BoardTagViewController::onDoneButton() {
  QList<BoardTagPtr> chosen;
  // Looks up each ticked id in the full list, not in the search matches, so ticks hidden by a
  // search still count. Ids whose label is gone are left out: ticks 7, 3 and 9 with labels 3 and 7
  // give 7, then 3.
  for (const qint64 tagId : selectedTagIds_) {
    const auto found = std::find_if(tags_.cbegin(), tags_.cend(),
                                    [tagId](const BoardTagPtr& tag) { return tag && tag->tagId == tagId; });
    if (found != tags_.cend()) chosen << *found;
  }
  // Also called with an empty list, which tells the delegate that nothing is ticked. The window is
  // not closed here; the delegate gets this controller along with the labels.
  if (delegate_) delegate_->boardTagSettingSelectTags(chosen, this);
}

void BoardTagViewController::onCancelButton() {
  // Closes the window that hosts this widget. When the widget is itself the top-level window,
  // closing is left to the completion.
  if (window() != this) window()->close();
  if (closeWindowCompletion_) {
    // Runs a copy, so the completion may replace or clear closeWindowCompletion_ without
    // destroying the function that is being executed.
    const std::function<void()> completion = closeWindowCompletion_;
    completion();
  }
}

void BoardTagViewController::closeVC() {
  // Shares the path of Cancel, so the completion runs here too and the ticks are not reported.
  onCancelButton();
}
