/*
 * Shows the tag list page: a header row per tag with member rows, a search field, a row that
 * creates a tag and an empty state. loadData reads a snapshot off the GUI thread, data_ takes it
 * and showRows rebuilds the list widget from it, so list rows and data rows share their numbers.
 * Selecting a header folds or unfolds it, and selections are told through objectDidSelect. Search
 * text is only passed on by signals. A deletion goes to the service first and to the local store
 * after. Notifications are followed only while the page is shown.
 */
#include "ui/tags/TagListViewController.h"
#include "ui/foundation/ShownFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "core/api/calls/TagCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/shell/FeatureControl.h"
#include "core/tags/TagLocalStore.h"
#include "core/tags/TagNames.h"
#include "core/tags/TagSession.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "ui/contacts/ContactTableCellView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/SearchFieldKeys.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/tags/TagReads.h"
#include "ui/tags/TagWindowLook.h"

namespace {

const QString kNoTagKey = QStringLiteral("You haven't created any tag");
const QString kDeleteQuestionKey = QStringLiteral("Are you sure you want to delete this tag?");
const QString kDeleteErrorKey = QStringLiteral("Error:%@");
constexpr int kRowRole = Qt::UserRole + 1;

void fill(QWidget* widget, const QString& hex) {
  widgetcolors::fillWindow(widget, StyleUtil::colorWithHex(hex));
}

// Wraps the row's object with its own type, so that a receiver can tell a tag, a contact and a
// group apart by what the QVariant holds. std::get throws on a wrong alternative, so a further
// kind of row needs its own branch before the last line.
QVariant rowObject(const tags::TagListRow& row) {
  if (const TagPtr tag = tags::headerTag(row)) return QVariant::fromValue(tag);
  if (const auto* contact = std::get_if<tags::ContactRef>(&row)) return QVariant::fromValue(*contact);
  return QVariant::fromValue(std::get<tags::GroupRef>(row));
}

// Member rows are painted by the contact list's cell; headers are widgets over their rows.
class TagMemberDelegate : public QStyledItemDelegate {
 public:
  TagMemberDelegate(const tags::TagListData& data, QListWidget* view)
      : QStyledItemDelegate(view), data_(data), view_(view) {}
  // As wide as the viewport, so that header widgets lay out over the whole row.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const int row = index.row();
    // The list can lag behind the data, as apply() and toggleHeader() change data_ before showRows
    // rebuilds the widget. With 10 items shown and 6 data rows left, items 6 to 9 have no entry,
    // and the range check here and in paint keeps them from being read.
    const bool header = row < data_.tableData().size() && tags::isHeader(data_.tableData().at(row));
    return {view_->viewport()->width(),
            header ? TagListViewController::kHeaderHeight : TagListViewController::kMemberHeight};
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int row = index.row();
    if (row >= data_.tableData().size()) return;
    const tags::TagListRow& entry = data_.tableData().at(row);
    // The GroupTableHeadView set on the item covers this row and draws it, so the delegate adds
    // nothing.
    if (tags::isHeader(entry)) return;
    if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, palette::separator());
    ContactTableCellView cell;
    if (const auto* contact = std::get_if<tags::ContactRef>(&entry)) {
      cell.setData(ContactTableCellView::Record(*contact), option.state & QStyle::State_Selected);
    } else {
      cell.setData(ContactTableCellView::Record(std::get<tags::GroupRef>(entry)), false);
    }
    cell.paint(painter, option.rect);
  }

 private:
  const tags::TagListData& data_;
  QListWidget* view_;
};

}  // namespace

TagListViewController::TagListViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  setObjectName(QStringLiteral("TagListViewController"));
  setupUi();
}

TagListViewController::~TagListViewController() {
  DLogDebug("contact list dealloc");
  stopObserving();
}

void TagListViewController::setupUi() {
  fill(this, QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND));
  const auto styledButton = [this](const QString& name, const QString& title, int size, const QString& color) {
    auto* button = new CursorButton(this);
    button->setObjectName(name);
    button->setFlat(true);
    button->setText(title);
    button->setFont(DefaultStyle::systemFont(size));
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: #%1; border: none; background: transparent; }").arg(color));
    return button;
  };
  contactButton_ = styledButton(QStringLiteral("contactButton"), foundation::localized(QStringLiteral("title_contact")),
                                15, QStringLiteral(DNMR_HEX_MAIN_TEXT));
  tagButton_ = styledButton(QStringLiteral("tagButton"), foundation::localized(tags::kTagKey), 15,
                            QStringLiteral(DNMR_HEX_MAIN_TEXT));
  connect(contactButton_, &QPushButton::clicked, this, [this] { Q_EMIT onContactButton(); });
  connect(tagButton_, &QPushButton::clicked, this, [this] { Q_EMIT onTagButton(); });
  auto* tagLine = new QWidget(this);
  tagLine->setFixedHeight(3);
  tagLine->setStyleSheet(
      QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #" DNMR_HEX_GRADIENT_START
                     ", stop:1 #" DNMR_HEX_GRADIENT_END "); border-radius: 1px;"));
  // Room above and around the titles: Thai and Burmese marks rise above the letters.
  for (CursorButton* button : {contactButton_, tagButton_}) button->setMinimumHeight(32);
  auto* switchRow = new QGridLayout;
  switchRow->setContentsMargins(0, 6, 0, 0);
  switchRow->setVerticalSpacing(0);
  switchRow->addWidget(contactButton_, 0, 0);
  switchRow->addWidget(tagButton_, 0, 1);
  // The gradient line sits in column 1, beneath tagButton_ alone, and so marks the tag title as
  // the current one.
  switchRow->addWidget(tagLine, 1, 1);

  searchContentView_ = new QWidget(this);
  searchContentView_->setObjectName(QStringLiteral("searchContentView"));
  searchContentView_->setStyleSheet(
      QStringLiteral("#searchContentView { background: #" DNMR_HEX_WINDOW_BACKGROUND "; border-radius: 12px; }"));
  searchContentView_->setAttribute(Qt::WA_StyledBackground, true);
  listsearchheader::addCardShadow(searchContentView_);
  searchTextField_ = new QLineEdit(searchContentView_);
  searchTextField_->setObjectName(QStringLiteral("searchTextField"));
  searchTextField_->setFrame(false);
  searchTextField_->setFont(DefaultStyle::systemFont(16));
  searchTextField_->setPlaceholderText(foundation::localized(QStringLiteral("btn_search")));
  searchTextField_->setStyleSheet(
      QStringLiteral("QLineEdit { color: #" DNMR_HEX_MAIN_TEXT "; background: transparent; }"));
  searchTextField_->installEventFilter(this);
  auto* searchImg = new QLabel(searchContentView_);
  searchImg->setPixmap(
      QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_chatlist_search"), palette::secondaryText())));
  searchImg->setFixedSize(20, 20);
  searchImg->setScaledContents(true);
  cancelSearchBtn_ = new CursorButton(searchContentView_);
  cancelSearchBtn_->setObjectName(QStringLiteral("cancelSearchBtn"));
  tagwindowlook::setImageButton(cancelSearchBtn_, QStringLiteral("icon_sign_clear_light"), 16);
  cancelSearchBtn_->hide();
  connect(cancelSearchBtn_, &QPushButton::clicked, this, [this] { cancelSearchAction(); });
  // Runs on every change of the text, including clear(): emptying the field hides the cancel
  // button and sends the empty text, so code that clears the field need not send it as well.
  connect(searchTextField_, &QLineEdit::textChanged, this, [this](const QString& text) {
    cancelSearchBtn_->setVisible(!text.isEmpty());
    Q_EMIT onContactListSearchTextChange(text);
  });
  auto* searchRow = new QHBoxLayout(searchContentView_);
  searchRow->setContentsMargins(10, 4, 8, 4);
  searchRow->addWidget(searchImg);
  searchRow->addWidget(searchTextField_, 1);
  searchRow->addWidget(cancelSearchBtn_);
  addBtn_ = new CursorButton(this);
  addBtn_->setObjectName(QStringLiteral("addBtn"));
  addBtn_->setFlat(true);
  addBtn_->setIcon(QIcon(QPixmap::fromImage(
      StyleUtil::getImageByName(QStringLiteral("icon_nav_create_user_group_light"), palette::mainText()))));
  addBtn_->setFixedSize(36, 36);
  connect(addBtn_, &QPushButton::clicked, this, [this] {
    // popup() returns at once, so the menu lives on after this handler and deletes itself on
    // closing. A new one is built for each click, which also reads disableSB() afresh.
    QMenu* menu = makeAddMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
  });
  auto* topRow = new QHBoxLayout;
  topRow->setContentsMargins(12, 8, 12, 8);
  topRow->addWidget(searchContentView_, 1);
  topRow->addWidget(addBtn_);

  addTagContainView_ = new CursorButton(this);
  addTagContainView_->setObjectName(QStringLiteral("addTagContainView"));
  addTagContainView_->setFixedHeight(48);
  auto* addTagButton = static_cast<CursorButton*>(addTagContainView_);
  addTagButton->setFlat(true);
  connect(addTagButton, &QPushButton::clicked, this, [this] { onAddTagButton(); });
  auto* addTagImage = new QLabel(addTagContainView_);
  addTagImage->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_chatlist_tagadd"))));
  addTagImage->setFixedSize(20, 20);
  addTagImage->setScaledContents(true);
  auto* addTagLabel = new QLabel(foundation::localized(tags::kCreateNewTagKey), addTagContainView_);
  addTagLabel->setObjectName(QStringLiteral("addTagLabel"));
  addTagLabel->setFont(DefaultStyle::systemFont(15));
  addTagLabel->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_ACCENT ";"));
  // The mouse goes past the icon and the text to the button, so the whole row acts as one click
  // target.
  for (QWidget* w : {static_cast<QWidget*>(addTagImage), static_cast<QWidget*>(addTagLabel)})
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* addTagRow = new QHBoxLayout(addTagContainView_);
  addTagRow->setContentsMargins(16, 0, 16, 0);
  addTagRow->setSpacing(12);
  addTagRow->addWidget(addTagImage);
  addTagRow->addWidget(addTagLabel, 1);

  tableView_ = new QListWidget(this);
  tableView_->setObjectName(QStringLiteral("tableView"));
  tableView_->setFrameShape(QFrame::NoFrame);
  tableView_->setSelectionMode(QAbstractItemView::SingleSelection);
  tableView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tableView_->setResizeMode(QListView::Adjust);
  tableView_->setItemDelegate(new TagMemberDelegate(data_, tableView_));
  tableView_->setStyleSheet(QStringLiteral("QListWidget { background: #" DNMR_HEX_WINDOW_BACKGROUND "; }"));
  // reloading_ is up while showRows and the header toggle rebuild or reselect rows, so only a
  // selection made outside those is handled.
  connect(tableView_, &QListWidget::itemSelectionChanged, this, [this] {
    if (!reloading_) tableViewSelectionDidChange();
  });
  noDataContainView_ = makeNoDataContainView();
  noDataContainView_->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(switchRow);
  layout->addLayout(topRow);
  layout->addWidget(addTagContainView_);
  layout->addWidget(tableView_, 1);
  layout->addWidget(noDataContainView_, 1);
}

QWidget* TagListViewController::makeNoDataContainView() {
  // A click anywhere on the empty state opens the creation window (eventFilter).
  auto* container = new QWidget(this);
  container->setObjectName(QStringLiteral("noDataContainView"));
  container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  container->setCursor(Qt::PointingHandCursor);
  container->installEventFilter(this);
  auto* image = new QLabel(container);
  image->setPixmap(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("image_tag_light"))));
  image->setAlignment(Qt::AlignCenter);
  auto* text = new QLabel(foundation::localized(kNoTagKey), container);
  text->setObjectName(QStringLiteral("noDataLabel"));
  text->setFont(DefaultStyle::systemFont(16));
  text->setStyleSheet(QStringLiteral("color: rgba(0,0,0,0.87);"));
  text->setAlignment(Qt::AlignCenter);
  // A long translation wraps in a narrow list rather than widening it.
  text->setWordWrap(true);
  auto* create = new CursorButton(container);
  create->setObjectName(QStringLiteral("noDataCreateButton"));
  create->setFlat(true);
  create->setText(foundation::localized(tags::kCreateNewTagKey));
  create->setFont(DefaultStyle::systemFont(13));
  create->setStyleSheet(
      QStringLiteral("QPushButton { color: #" DNMR_HEX_ACCENT "; border: none; background: transparent; }"));
  connect(create, &QPushButton::clicked, this, [this] { onAddTagButton(); });
  // Image and text let the mouse through to the container, whose release event eventFilter turns
  // into a creation request. The create button is not in this loop because it handles its own
  // click.
  for (QWidget* w : {static_cast<QWidget*>(image), static_cast<QWidget*>(text)})
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* column = new QVBoxLayout(container);
  column->addStretch(1);
  column->addWidget(image);
  column->addSpacing(10);
  column->addWidget(text);
  column->addSpacing(10);
  column->addWidget(create, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return container;
}

QMenu* TagListViewController::makeAddMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("tagListAddMenu"));
  const auto post = [](const QString& name, const QVariantMap& info = {}) {
    return [name, info] { platform::NotificationCenter::defaultCenter().post(name, QVariant(), info); };
  };
  menu->addAction(foundation::localized(QStringLiteral("title_add_contact")), this,
                  post(foundation::kPopupAddContactNotification));
  menu->addAction(
      foundation::localized(QStringLiteral("title_create_group")), this,
      post(foundation::kPopupCreateGroupNotification, {{QStringLiteral("type"), QStringLiteral("normal")}}));
  if (!FeatureControl::instance().disableSB())
    menu->addAction(foundation::localized(QStringLiteral("Create Secret Chat")), this,
                    post(foundation::kPopupCreateAnonymousGroupNotification));
  menu->addAction(foundation::localized(QStringLiteral("Create temporary group")), this,
                  post(foundation::kPopupCreateGroupNotification, {{QStringLiteral("type"), QStringLiteral("temp")}}));
  return menu;
}

// ---- Life ----

void TagListViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  // The flag carries a change over to the next show, as a hidden page follows no notifications. It
  // is cleared before the read starts, so that a flag raised during the read is not wiped out.
  // Without the flag the rows already loaded stay.
  if (DataBaseManager::instance().tagDataUpdate()) {
    DataBaseManager::instance().setTagDataUpdate(false);
    loadData();
  }
  startObserving();
}

void TagListViewController::hideEvent(QHideEvent* event) {
  DNMRAlertBaseViewController::hideEvent(event);
  stopObserving();
  // Once the list is gone from the screen: rebuilding its rows while a closing window takes its
  // widgets down would put new row widgets into a window being destroyed.
  QTimer::singleShot(0, this, [this] {
    // With this as the timer's context, the call is dropped if the page is destroyed first.
    // Clearing the field sends the empty search text if there was any; cancelSearchAction then
    // rebuilds the rows and sends the cancel signal, even when no search was running.
    searchTextField_->clear();
    cancelSearchAction();
  });
}

void TagListViewController::startObserving() {
  // One registration per name at a time: a second show without a hide in between would otherwise
  // reload the list twice for each notification.
  if (!observers_.isEmpty()) return;
  auto& center = platform::NotificationCenter::defaultCenter();
  QPointer<TagListViewController> weak(this);
  const auto reload = [weak](const platform::Notification&) {
    if (weak) weak->loadData();
  };
  const QStringList names{QStringLiteral("kGroupDataUpdate"), foundation::kContactDataUpdateNotification,
                          foundation::kTagNameUpdateNotification};
  for (const QString& name : names)
    observers_ << center.addObserver(name, QVariant(), platform::DispatchQueue::main(), reload);
}

// The token list is emptied after the removal, so that startObserving registers again at the next
// show and a repeated call, such as the destructor's after hideEvent, does nothing.
void TagListViewController::stopObserving() {
  for (const auto token : observers_) platform::NotificationCenter::defaultCenter().removeObserver(token);
  observers_.clear();
}

// ---- Loading ----

void TagListViewController::loadData() {
  QPointer<TagListViewController> weak(this);
  // Only the newest load is shown: an older one finishing late must not bring back old rows.
  const quint64 generation = ++loadGeneration_;
  tagreads::readOffGuiThread([](database::Connection& db) { return tags::readTagList(db); },
                             [weak, generation](const tags::TagListSnapshot& snapshot) {
                               // If loads 4 and 5 overlap and 4 finishes last, 4 no longer equals
                               // loadGeneration_ and its snapshot is dropped, without a call to
                               // loadFinished.
                               if (!weak || generation != weak->loadGeneration_) return;
                               weak->data_.apply(snapshot);
                               weak->showRows();
                               if (weak->loadFinished) weak->loadFinished();
                             });
}

// Rebuilds every list item from data_ without reading the database, so it also serves after a fold
// and after a cancelled search. reloading_ stays up from clear() to the restored selection,
// because both can change the selection and would otherwise be handled as the user's choice.
void TagListViewController::showRows() {
  reloading_ = true;
  tableView_->clear();
  for (const tags::TagListRow& row : data_.tableData()) {
    auto* item = new QListWidgetItem(tableView_);
    item->setData(kRowRole, rowObject(row));
    const TagPtr tag = tags::headerTag(row);
    if (!tag) continue;
    auto* header = new grouprows::GroupTableHeadView;
    // An unset member_count is treated as 0: the title gets the number 0 and the broadcast button
    // its off icon. A count of 3 gives the other icon.
    header->headerLabel->setText(
        foundation::withBracketed(tag->tag_name, QString::number(tag->member_count.value_or(0))));
    header->setIsCollapsed(data_.isCollapsed(tag));
    header->roomInfo = QVariant::fromValue(tag);
    header->delegate = this;
    for (CursorButton* button : {header->broadcastBtn, header->addTagBtn, header->deleteBtn}) button->show();
    header->broadcastBtn->setIcon(QIcon(QPixmap::fromImage(
        StyleUtil::getImageByName(tag->member_count.value_or(0) ? QStringLiteral("icon_tag_announce")
                                                                : QStringLiteral("icon_tag_announce_off")))));
    header->broadcastBtn->setProperty("imageName", tag->member_count.value_or(0)
                                                       ? QStringLiteral("icon_tag_announce")
                                                       : QStringLiteral("icon_tag_announce_off"));
    // The view takes ownership of the header, so clear() above also removes the headers of the
    // previous rows.
    tableView_->setItemWidget(item, header);
  }
  const bool empty = data_.isEmpty();
  noDataContainView_->setVisible(empty);
  tableView_->setVisible(!empty);
  addTagContainView_->setVisible(!empty);
  // The selection is restored by position: row 2 of 5 is selected again, while a remembered 7 is
  // left alone. A remembered -1 passes the test and leaves no current row.
  if (selectRow_ && *selectRow_ < tableView_->count()) tableView_->setCurrentRow(*selectRow_);
  reloading_ = false;
}

// ---- Selection ----

void TagListViewController::tableViewSelectionDidChange() {
  const int row = tableView_->currentRow();
  // The current row can stay set with nothing selected, so selectedItems() decides, and an empty
  // selection is passed on as -1.
  setSelectRow(tableView_->selectedItems().isEmpty() ? -1 : row);
  if (!selectRow_ || *selectRow_ < 0) return;
  // The selection is reported before the header is toggled, because setSelectRow works with row
  // numbers in data_ and toggling can renumber the rows below.
  if (data_.toggleHeader(*selectRow_)) {
    const int keep = *selectRow_;
    showRows();
    // showRows has lowered reloading_, so it is raised again: a selection signal from
    // setCurrentRow would come back here and toggle the header a second time.
    reloading_ = true;
    tableView_->setCurrentRow(keep);
    reloading_ = false;
  }
}

void TagListViewController::setSelectRow(int row) {
  // selectionChange is given the old and the new row, so it must run before selectRow_ is
  // overwritten. Its answer has two levels: no answer means nothing is told, an answer without a
  // row is sent as an invalid QVariant, and one with a row is sent as that row's object.
  const auto told = data_.selectionChange(selectRow_, row);
  selectRow_ = row;
  if (!told) return;
  Q_EMIT objectDidSelect(*told ? rowObject(**told) : QVariant());
}

// ---- Header buttons ----

void TagListViewController::pressedBroadcastBtn(const QVariant& roomInfo) {
  // Sends the tag itself as the selected object and leaves selectRow_ and the list's own selection
  // as they are.
  if (roomInfo.value<TagPtr>()) Q_EMIT objectDidSelect(roomInfo);
}

void TagListViewController::pressedAddTagBtn(const QVariant& roomInfo) {
  const TagPtr tag = roomInfo.value<TagPtr>();
  if (!tag) return;
  platform::NotificationCenter::defaultCenter().post(foundation::kPopupEditTagNotification, QVariant(),
                                                     {{QStringLiteral("tag"), QVariant::fromValue(tag)}});
}

void TagListViewController::pressedDeleteTagBtn(const QVariant& roomInfo) {
  const TagPtr tag = roomInfo.value<TagPtr>();
  if (!tag) return;
  QPointer<TagListViewController> weak(this);
  // Only index 0 deletes; another answer leaves the tag as it is. The page may be gone by the time
  // the question is answered, hence weak.
  showConfirm(foundation::localized(kDeleteQuestionKey), false, [weak, tag](PopupAlertViewController*, qint32 index) {
    if (index == 0 && weak) weak->deleteTag(tag);
  });
}

// Queues the deletion and returns at once; a tag without a tag_id or a signed-out session ends it
// silently. The id is copied out here, so the queued work does not need the tag object.
void TagListViewController::deleteTag(const TagPtr& tag) {
  if (!tag || !tag->tag_id) return;
  QPointer<TagListViewController> weak(this);
  const int tagId = *tag->tag_id;
  platform::DispatchQueue::global()->async([weak, tagId] {
    const tags::TagSession session = tags::TagSession::current();
    if (!session.signedIn()) return;
    api::TagCalls::instance().deleteTagWithUserID(
        session.userIdText(), session.token, tagId,
        [weak, tagId, session](const api::ReplyData& data, const api::HttpResponse&,
                               const std::optional<platform::Error>& error) {
          // A reply that arrives after the session has changed is dropped, so it is neither stored
          // nor shown under another account.
          if (!session.stillCurrent()) return;
          // An error counts as status 0, which never takes the branch below. Status 1 and
          // kStatusTagNotFound both lead to removing the local tag, so a tag the service no longer
          // knows does not stay in the list's data. This needs no page, and the change is
          // announced only if storeDeletedTag returns true.
          const qint64 status = error ? 0 : tags::replyStatusOf(data);
          if (status == 1 || status == tags::kStatusTagNotFound) {
            if (tags::storeDeletedTag(session.account, tagId)) tags::announceTagChange();
            return;
          }
          // An error is put into words by failureText; a reply with another status, for example 5,
          // fills that number into the localized error text.
          const QString text = error ? tags::failureText(data, error)
                                     : platform::stringWithFormat(foundation::localized(kDeleteErrorKey), status);
          // Widgets belong to the GUI thread, so the alert goes through the main queue, and weak
          // is tested there.
          platform::DispatchQueue::main()->async([weak, text] {
            if (weak) weak->showAlert(text);
          });
        });
  });
}

// ---- Search and the create row ----

void TagListViewController::onAddTagButton() {
  platform::NotificationCenter::defaultCenter().post(foundation::kPopupCreateTagNotification);
}

// Rebuilds the rows, empties the field and hides its button. With text in the field, listeners
// first get the empty text through textChanged and then the cancel signal; with an empty field
// they get the cancel signal alone.
void TagListViewController::cancelSearchAction() {
  showRows();
  if (!searchTextField_->text().isEmpty()) searchTextField_->clear();
  cancelSearchBtn_->hide();
  Q_EMIT onContactListSearchCancelButton();
}

bool TagListViewController::eventFilter(QObject* watched, QEvent* event) {
  // A release of whichever mouse button counts, and returning true keeps the event from the
  // container itself.
  if (watched == noDataContainView_ && event->type() == QEvent::MouseButtonRelease) {
    onAddTagButton();
    return true;
  }
  // Return does nothing here.
  if (watched == searchTextField_ && searchfieldkeys::take(event, [this] { cancelSearchAction(); })) return true;
  return DNMRAlertBaseViewController::eventFilter(watched, event);
}
