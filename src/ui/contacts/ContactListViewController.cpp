/*
 * Builds the contact list's widgets, lays out its rows and turns clicks into signals. The lists in
 * lists_ and the closed sections in collapsedSections_ are the source: reloadTable() derives rows_
 * from them and hands the same rows to the model, whose reset then sets the row heights. A click
 * arrives as a selection change, which either flips a section and lays the rows out again or
 * passes the item to setSelectOjbect(). While clearingSelection_ is up, selection changes are
 * ignored, so the list's own resets are not taken for clicks. Search text and tab clicks are
 * passed on as signals.
 */
#include "ui/contacts/ContactListViewController.h"

#include <QCursor>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/shell/FeatureControl.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/contacts/ContactListActions.h"
#include "ui/contacts/ContactListItemDelegate.h"
#include "ui/contacts/ContactListLoader.h"
#include "ui/contacts/ContactListMenu.h"
#include "ui/contacts/ContactListModel.h"
#include "ui/foundation/BVGradientView.h"
#include "ui/foundation/CircleImage.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/DisableDropDragImageView.h"
#include "ui/foundation/LayerView.h"
#include "ui/foundation/ListSearchField.h"
#include "ui/foundation/ListSearchHeader.h"
#include "ui/foundation/ListTableSetup.h"
#include "ui/foundation/ObserverTokens.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/shell/NewConversationMenu.h"

namespace {

using widgetcolors::setBackground;
using widgetcolors::setTextColor;

constexpr int kSearchBarHeight = 60;
constexpr int kTabBarHeight = 40;
constexpr int kSecretBaseHeight = 64;

// The picture scaled to a square and clipped to a circle (corner radius half the side).
QImage circleClipped(const QImage& image, int side) {
  // A null picture is handed back as it is, so a missing image is never scaled.
  if (image.isNull()) return image;
  return circleimage::stretched(image, side);
}

}  // namespace

// The widgets must exist before customUI() styles them, so setupUi() runs first. No load is
// started here: until applyLoad() runs, lists_ and rows_ are empty and the generation is 0.
ContactListViewController::ContactListViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent),
      disableSB_(FeatureControl::instance().disableSB()),
      loader_(std::make_unique<contactlist::ContactListLoader>()),
      actions_(std::make_unique<ContactListActions>(*this)) {
  setupUi();
  customUI();
  QPointer<ContactListViewController> weakSelf(this);
  // This observer lives as long as the list, shown or hidden, unlike the contact data observer,
  // which is added on show and removed on hide. The weak pointer covers a notification that is
  // delivered after the list has gone.
  groupInfoUpdateToken_ = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kMessageUpdatedImmediateNotification, {}, platform::DispatchQueue::main(),
      [weakSelf](const platform::Notification& notification) {
        if (weakSelf) weakSelf->groupInfoUpdate(notification);
      });
}

// The table is a child widget and is destroyed after this body has run, so it must first let go of
// its right-click delegate, which is this object.
ContactListViewController::~ContactListViewController() {
  observertokens::removeAll({&groupInfoUpdateToken_, &contactDataUpdateToken_});
  tableView_->setRightClickDelegate(nullptr);
  DLogDebug("contact list dealloc");
}

// ---------------------------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------------------------

void ContactListViewController::setupUi() {
  setObjectName(QStringLiteral("ContactListViewController"));
  topLineView_ = new QWidget(this);
  topLineView_->setObjectName(QStringLiteral("topLineView"));
  topLineView_->setFixedHeight(1);

  QWidget* search = setupSearchBar();
  QWidget* tabs = setupContactTagContainView();
  QWidget* secretBase = setupSecretBaseView();

  tableView_ = new RightClickEventTableView(this);
  tableView_->setObjectName(QStringLiteral("tableView"));
  model_ = new ContactListModel(this);
  // The delegate gets callbacks instead of copies, so each call reads the current lists and the
  // current set of closed sections.
  itemDelegate_ = new ContactListItemDelegate(
      model_, [this](int row) { return headerTextForRow(row); },
      [this](int key) { return collapsedSections_.contains(key); }, this);
  itemDelegate_->setView(tableView_);
  tableView_->setModel(model_);
  tableView_->setItemDelegate(itemDelegate_);
  listtable::setUp(tableView_);
  tableView_->setRightClickDelegate(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(topLineView_);
  layout->addWidget(search);
  layout->addWidget(tabs);
  layout->addWidget(secretBase);
  layout->addWidget(tableView_, 1);

  // Must come after setModel(), which gives the view a new selection model; a connection made
  // earlier would not be to the one in use.
  connect(tableView_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { tableViewSelectionDidChange(); });
  // The heights are read from rows_, not from the model, so rows_ has to be replaced before the
  // model is reset, as reloadTable() does. Connecting after setModel() also lets the view handle
  // the reset first, and the heights are then set on the new rows.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    // The selection model is kept across resets; its signal connection with it.
    for (int row = 0; row < rows_.size(); ++row)
      tableView_->setRowHeight(row, rows_.at(row).header ? kHeaderRowHeight : kItemRowHeight);
  });
}

QWidget* ContactListViewController::setupSearchBar() {
  auto* field = new ListSearchField;
  field->cancelOperation = [this] { cancelSearchAction(); };
  field->setProperty(ShortcutKeyUtil::kFieldTakesEscProperty, true);
  const listsearchheader::Parts parts = listsearchheader::build(this, kSearchBarHeight, field);
  searchContentView_ = parts.card.searchContentView;
  searchImgView_ = parts.card.searchImgView;
  // Each control and what it does.
  searchTextField_ = field;
  // textEdited fires for the user's typing but not for clear() or setText(). Clearing the field
  // from code therefore does not reach controlTextDidChange(), and cancelSearchAction() has to
  // update the button and send its own signal.
  connect(searchTextField_, &QLineEdit::textEdited, this, [this](const QString& text) { controlTextDidChange(text); });
  cancelSearchBtn_ = parts.card.cancelSearchBtn;
  connect(cancelSearchBtn_, &QPushButton::clicked, this, [this] { cancelSearchAction(); });
  addBtn_ = parts.addBtn;
  connect(addBtn_, &QPushButton::clicked, this, [this] { plusButtonAction(); });
  return parts.header;
}

QWidget* ContactListViewController::setupContactTagContainView() {
  contactTagContainView_ = new QWidget(this);
  contactTagContainView_->setObjectName(QStringLiteral("contactTagContainView"));
  contactTagContainView_->setFixedHeight(kTabBarHeight);
  // Builds one tab: a column with a button above a line. The button takes the bar's height less
  // the line, 40 - 4 = 36, so the two fill the bar exactly. The line is returned through the
  // reference, the column and button as a pair.
  const auto makeTab = [this](const char* name, QWidget*& line, bool gradient) {
    auto* column = new QWidget(contactTagContainView_);
    auto* button = new CursorButton(column);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(true);
    button->setFixedHeight(kTabBarHeight - 4);
    if (gradient) {
      auto* view = new BVGradientView(column);
      line = view;
    } else {
      line = new QWidget(column);
    }
    line->setFixedHeight(4);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(button);
    v->addWidget(line);
    return std::pair<QWidget*, CursorButton*>(column, button);
  };
  QWidget* contactLine = nullptr;
  auto [contactColumn, contactButton] = makeTab("contactButton", contactLine, true);
  contactButton_ = contactButton;
  // The cast holds because makeTab() was called with gradient true and so created a
  // BVGradientView. Changing that argument would make the cast invalid.
  contactLine_ = static_cast<BVGradientView*>(contactLine);
  contactLine_->setObjectName(QStringLiteral("contactLine"));
  auto [tagColumn, tagButton] = makeTab("tagButton", tagLine_, false);
  tagButton_ = tagButton;
  tagLine_->setObjectName(QStringLiteral("tagLine"));
  auto* row = new QHBoxLayout(contactTagContainView_);
  row->setContentsMargins(16, 0, 16, 0);
  row->setSpacing(16);
  row->addWidget(contactColumn, 1);
  row->addWidget(tagColumn, 1);
  connect(contactButton_, &QPushButton::clicked, this, [this] { onContactButton(); });
  connect(tagButton_, &QPushButton::clicked, this, [this] { onTagButton(); });
  return contactTagContainView_;
}

QWidget* ContactListViewController::setupSecretBaseView() {
  auto* holder = new QWidget(this);
  // The holder is 64 + 16 = 80 high; the outer layout's margins of 8 above and 8 below leave 64
  // for the card.
  holder->setFixedHeight(kSecretBaseHeight + 16);
  secretBaseView_ = new foundation::LayerView(holder);
  secretBaseView_->setObjectName(QStringLiteral("secretBaseView"));
  sbImageView_ = new DisableDropDragImageView(secretBaseView_);
  sbImageView_->setObjectName(QStringLiteral("sbImageView"));
  sbImageView_->setFixedSize(40, 40);
  sbLabel_ = new QLabel(secretBaseView_);
  sbLabel_->setObjectName(QStringLiteral("sbLabel"));
  // The button is left out of the inner layout on purpose: resizeEvent() places it over the
  // picture and the label.
  sbButton_ = new CursorButton(secretBaseView_);
  sbButton_->setObjectName(QStringLiteral("sbButton"));
  sbButton_->setFlat(true);
  auto* inner = new QHBoxLayout(secretBaseView_);
  inner->setContentsMargins(12, 0, 12, 0);
  inner->setSpacing(12);
  inner->addWidget(sbImageView_);
  inner->addWidget(sbLabel_, 1);
  auto* outer = new QVBoxLayout(holder);
  outer->setContentsMargins(16, 8, 16, 8);
  outer->addWidget(secretBaseView_);
  connect(sbButton_, &QPushButton::clicked, this, [this] { onSbButton(); });
  return holder;
}

void ContactListViewController::customUI() {
  const QColor window = palette::windowBackground();
  setBackground(this, window);
  setBackground(topLineView_, palette::separator());
  setBackground(tableView_, window);
  setBackground(tableView_->viewport(), window);

  // The clear button's image keeps its own size, larger than the button.
  listsearchheader::style({searchContentView_, searchImgView_, searchTextField_, cancelSearchBtn_}, addBtn_, window,
                          listsearchheader::IconSize::Image);

  // Tab buttons and their lines.
  for (CursorButton* button : {contactButton_, tagButton_}) {
    button->setFont(DefaultStyle::systemFont(15));
    setTextColor(button, palette::mainText());
    button->setLayerBackgroundColor(window);
  }
  contactButton_->setText(foundation::localized(QStringLiteral("title_contact")));
  tagButton_->setText(foundation::localized(QStringLiteral("Tag")));
  contactLine_->setColorArray(StyleUtil::getGradientColorArray());
  contactLine_->setHeightRatio(1);
  contactLine_->setLayerCornerRadius(4);
  contactLine_->setupView();
  // The tag line is painted in the window's colour and so blends in, which leaves the contact tab
  // as the one with a visible line.
  setBackground(tagLine_, window);

  // The hideout entry.
  secretBaseView_->setLayerBackgroundColor(window);
  secretBaseView_->setLayerCornerRadius(12);
  listsearchheader::addCardShadow(secretBaseView_);
  // The side of 40 matches the fixed size given to sbImageView_ in setupSecretBaseView(); change
  // both together.
  sbImageView_->setImage(circleClipped(StyleUtil::getImageByName(QStringLiteral("icon_contacts_personal")), 40));
  sbLabel_->setText(foundation::localized(QString::fromLatin1(Contact::kPersonalHideoutTextKey)));
  sbLabel_->setFont(DefaultStyle::systemFont(15, true));
  setTextColor(sbLabel_, palette::mainText());
}

void ContactListViewController::resizeEvent(QResizeEvent* event) {
  DNMRAlertBaseViewController::resizeEvent(event);
  // The hideout's button covers the whole entry.
  sbButton_->setGeometry(secretBaseView_->rect());
  // The button has to lie above the picture and the label, or they would cover it.
  sbButton_->raise();
}

// ---------------------------------------------------------------------------------------------
// Rows and selection
// ---------------------------------------------------------------------------------------------

QString ContactListViewController::headerTextForRow(int row) const {
  // Accepts any row number: one below 0, one past the end or one that is an item gives an empty
  // string.
  if (row < 0 || row >= rows_.size() || !rows_.at(row).header) return QString();
  const contactlist::Section* section = contactlist::sectionByKey(rows_.at(row).sectionKey);
  if (!section) return QString();
  // The count comes from lists_, not from the rows on show, so closing a section does not change
  // the number.
  return contactlist::headerText(*section, static_cast<int>(lists_.itemsOf(section->key).size()));
}

// Lays the rows out again from the lists in memory, without a load. Call it after each change to
// lists_ or collapsedSections_. The order matters: the model's reset handler reads rows_, and row
// numbers from the table are looked up in rows_, so both must hold the same rows. With the flag
// up, a selection change during the reset leaves selectOjbect_ alone.
void ContactListViewController::reloadTable() {
  rows_ = contactlist::layoutRows(lists_, collapsedSections_);
  clearingSelection_ = true;
  model_->setRows(rows_);
  clearingSelection_ = false;
}

// Handles a click in two nested passes. Clicking row 5 brings the first pass in with row = 5;
// clearSelection() then calls this method again at once with nothing selected, so row is -1 and
// the remembered item is emptied. The first pass goes on and reports row 5. Because the remembered
// item is empty by then, a second click on the same row is reported again.
void ContactListViewController::tableViewSelectionDidChange() {
  if (clearingSelection_) return;
  const QModelIndexList selected = tableView_->selectionModel()->selectedRows();
  const int row = selected.isEmpty() ? -1 : selected.first().row();
  if (row < 0) {
    // Also the list's own clearing below: a click always reaches the delegate.
    setSelectOjbect(contactlist::Item());
    return;
  }
  // The table never keeps a selected row.
  tableView_->selectionModel()->clearSelection();
  if (row >= rows_.size()) return;
  // Taken as a copy, since reloadTable() below replaces rows_.
  const contactlist::Row picked = rows_.at(row);
  tableView_->viewport()->update(tableView_->visualRect(model_->index(row, 0)));
  if (picked.header) {
    // remove() returns false when the key was not in the set, so one line flips the state: a
    // closed section loses its key and opens, an open one fails the remove and is inserted.
    if (!collapsedSections_.remove(picked.sectionKey)) collapsedSections_.insert(picked.sectionKey);
    reloadTable();
    return;
  }
  setSelectOjbect(picked.item);
}

// A null item empties the memory without a signal. The same item again replaces the stored record,
// so newer data is kept, also without a signal.
void ContactListViewController::setSelectOjbect(const contactlist::Item& item) {
  if (contactlist::itemIsNull(item)) {
    selectOjbect_ = contactlist::Item();
    return;
  }
  if (contactlist::sameItem(selectOjbect_, item)) {
    selectOjbect_ = item;
    return;
  }
  // The signal goes out before the item is stored: a slot that reads selectOjbect() still gets the
  // previous one.
  Q_EMIT objectDidSelect(item);
  selectOjbect_ = item;
}

// Forgets the remembered item without a signal. The flag keeps the nested selection change out of
// the handler, so the item is emptied here by hand. With nothing remembered there is nothing to
// do.
void ContactListViewController::deselectAllItem() {
  if (contactlist::itemIsNull(selectOjbect_)) return;
  clearingSelection_ = true;
  tableView_->selectionModel()->clearSelection();
  clearingSelection_ = false;
  selectOjbect_ = contactlist::Item();
}

void ContactListViewController::onSbButton() {
  // The hideout's contact comes with a load; before that it is null and the click reports nothing.
  // The signal is sent directly, past setSelectOjbect(), so each click is reported and the
  // remembered item stays as it was.
  if (lists_.secretBaseContact) Q_EMIT objectDidSelect(contactlist::Item(lists_.secretBaseContact));
  clearingSelection_ = true;
  tableView_->selectionModel()->clearSelection();
  clearingSelection_ = false;
}

void ContactListViewController::hideTableViewForToolTip(bool hide) {
  tableView_->setHidden(hide);
}

void ContactListViewController::tableViewRightClick(QMouseEvent* event) {
  // rowAt() gives -1 below the last row. The row goes on unchecked, and an empty answer from
  // menuObjectAtRow() means no menu.
  const int row = tableView_->rowAt(event->position().toPoint().y());
  const std::optional<contactlist::Item> item = contactlistmenu::menuObjectAtRow(rows_, row);
  if (!item) return;
  QMenu* menu = contactlistmenu::createMenu(*this, *item, this);
  if (!menu) return;
  // popup() returns at once, so the menu has to outlive this method; it deletes itself when it
  // closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPosition().toPoint());
}

// Keeps one connection to one window. Setting the same window again returns early, as a second
// connection would run didCloseWindow() twice. A former window is disconnected before the new one
// takes its place, and null just forgets it.
void ContactListViewController::setEditContactWindowController(CustomTittleWindowController* window) {
  if (editContactWindowController_ == window) return;
  if (editContactWindowController_)
    disconnect(editContactWindowController_, &CustomTittleWindowController::didCloseWindow, this,
               &ContactListViewController::didCloseWindow);
  editContactWindowController_ = window;
  if (window)
    connect(window, &CustomTittleWindowController::didCloseWindow, this, &ContactListViewController::didCloseWindow);
}

void ContactListViewController::didCloseWindow(CustomTittleWindowController* windowController) {
  if (windowController && windowController == editContactWindowController_) {
    // Disconnected here because the pointer is emptied next: if the same window were set again
    // later, the early return would not catch it and it would be connected twice.
    disconnect(windowController, &CustomTittleWindowController::didCloseWindow, this,
               &ContactListViewController::didCloseWindow);
    editContactWindowController_ = nullptr;
    return;
  }
  // Windows other than the edit window are left to the base class.
  DNMRAlertBaseViewController::didCloseWindow(windowController);
}

void ContactListViewController::showConfirmUseAttributedString(const RichText& message, ConfirmCallback callback) {
  showRichTextConfirm(BaseMessageViewController::attributedMessageHtml(message), std::move(callback));
}

// ---------------------------------------------------------------------------------------------
// Search, plus menu, tabs
// ---------------------------------------------------------------------------------------------

void ContactListViewController::focusSearchBar() {
  searchTextField_->setFocus(Qt::OtherFocusReason);
}

void ContactListViewController::controlTextDidChange(const QString& text) {
  cancelSearchBtn_->setHidden(text.isEmpty());
  // The list never filters its own rows: the main window's global search takes the text.
  Q_EMIT onContactListSearchTextChange(text);
}

// Ends a search: lays the rows out again from the lists in memory, empties the field and tells the
// host. It does not check whether there was any text, so the signal is sent on each call,
// including the one from hideEvent().
void ContactListViewController::cancelSearchAction() {
  reloadTable();
  searchTextField_->clear();
  // clear() does not emit textEdited, so the button has to be hidden here.
  cancelSearchBtn_->setHidden(true);
  Q_EMIT onContactListSearchCancelButton();
}

QMenu* ContactListViewController::createPlusMenu(QWidget* parent) {
  // disableSB_ is read each time a menu is made, so a change through setDisableSB() shows in the
  // next menu.
  return newconversationmenu::make(parent, QStringLiteral("plusMenu"), !disableSB_);
}

void ContactListViewController::plusButtonAction() {
  QMenu* menu = createPlusMenu(this);
  // Each click makes a new menu with the list as parent; without this attribute they would pile up
  // until the list is destroyed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(QCursor::pos());
}

// Reports the click and changes nothing in the list; the tab's line stays as customUI() styled it.
void ContactListViewController::onContactButton() {
  Q_EMIT onContactButtonPressed(this, contactButton_);
}

void ContactListViewController::onTagButton() {
  Q_EMIT onTagButtonPressed(this, tagButton_);
}
