/*
 * Builds the search bar and the result list and turns typing, keys and clicks into calls on the
 * view model. The model answers through callbacks: a change of rows runs onReload(), which sizes
 * the list, picks the marked row and resets the list model. Two modes share that one list: while
 * model_.searchMembering is set the rows are senders to choose from, otherwise they are found
 * messages. selectIndex_ is the row marked by the keyboard, while model_.selectedDataModel is the
 * result last opened. Code that changes the opened result or inSelectMessageMode_ has to run
 * updateResultListHeight() and updateResultNavigation() afterwards, since neither is refreshed by
 * itself.
 */
#include "ui/search/ChatRoomSearchViewController.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "core/groups/GroupContactsRead.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/FocusEventTextField.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/search/ChatRoomSearchCellView.h"

namespace {

const QString kFromKey = QStringLiteral("From :");
const QString kPlaceholderKey = QStringLiteral("Press enter to search");

}  // namespace

// The rows of the model as a list model; the painter reads them through the row role, which
// reads the records of the rows drawn.
class ChatRoomSearchViewController::RowsModel : public QAbstractListModel {
 public:
  // Keeps no copy of the rows: it reads the owner's data source and selectIndex_ on demand, so a
  // change to either shows up once reset() has run.
  RowsModel(ChatRoomSearchViewController& owner) : QAbstractListModel(&owner), owner_(owner) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(owner_.model_.dataSource.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // The data source changes outside this class, so an index the view got earlier can lie past
    // the end; it gets an empty value.
    if (!index.isValid() || index.row() >= rowCount()) return QVariant();
    if (role == chatroomsearchcell::kRowRole) return QVariant::fromValue(owner_.model_.shownRow(index.row()));
    if (role == chatroomsearchcell::kMarkedRole) return index.row() == owner_.selectIndex_;
    return QVariant();
  }
  // The rows have already changed when this runs, so nothing stands between begin and end. The
  // view forgets its scroll position and current row, which is why reloadTable() scrolls again
  // afterwards.
  void reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  ChatRoomSearchViewController& owner_;
};

ChatRoomSearchViewController::ChatRoomSearchViewController(QWidget* parent) : QWidget(parent) {
  widgetcolors::fillWindow(this, palette::windowBackground());

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* top = new QWidget(this);
  top->setFixedHeight(static_cast<int>(kTopViewH));
  auto* bar = new QHBoxLayout(top);
  bar->setContentsMargins(8, 4, 8, 4);
  bar->setSpacing(4);

  searchMemberButton_ = new BoardCursorButton(top);
  searchMemberButton_->setFixedSize(32, 32);
  const QImage member = StyleUtil::getImageByName(QStringLiteral("icon_chat_member"));
  searchMemberButton_->setHoverImage(member);
  searchMemberButton_->setUnHoverImage(member);
  connect(searchMemberButton_, &QAbstractButton::clicked, this, [this] { onSenderSearchButton(); });
  bar->addWidget(searchMemberButton_);

  searchTextContentView_ = new QWidget(top);
  searchTextContentView_->setObjectName(QStringLiteral("searchTextContentView"));
  // The selector names this one widget; a bare border rule would also be inherited by the labels,
  // the field and the button inside it.
  searchTextContentView_->setStyleSheet(
      QStringLiteral("#searchTextContentView { border: 1px solid #" DNMR_HEX_SEPARATOR "; border-radius: 12px; }"));
  auto* text = new QHBoxLayout(searchTextContentView_);
  text->setContentsMargins(10, 0, 6, 0);
  text->setSpacing(4);
  fromLabel_ = new QLabel(searchTextContentView_);
  QFont font = this->font();
  font.setPixelSize(15);
  fromLabel_->setFont(font);
  fromLabel_->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_MAIN_TEXT ";"));
  nameLabel_ = new QLabel(searchTextContentView_);
  // The sender's name: never read as markup.
  nameLabel_->setTextFormat(Qt::PlainText);
  nameLabel_->setFont(font);
  nameLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(DefaultStyle::greenTextColor().name()));
  nameLabel_->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so eventFilter() turns the mouse release into onNameLabel().
  nameLabel_->installEventFilter(this);
  searchTextField_ = new FocusEventTextField(searchTextContentView_);
  searchTextField_->setFont(font);
  searchTextField_->setFrame(false);
  searchTextField_->setAttribute(Qt::WA_MacShowFocusRect, false);
  // The filter sees a key before the field does, which lets doCommand() take Enter, Up and Down
  // away from it.
  searchTextField_->installEventFilter(this);
  // textEdited fires for the user's edits, not for clear() called from code. emptyField()
  // therefore starts no member filtering, and callers that want the full member list back ask for
  // it themselves.
  connect(searchTextField_, &QLineEdit::textEdited, this, [this](const QString& t) { onTextChanged(t); });
  connect(searchTextField_, &FocusEventTextField::focusEventTextFieldStartBecome, this, [this] { onFieldFocus(); });
  clearTextButton_ = new QPushButton(searchTextContentView_);
  clearTextButton_->setIcon(
      QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_sign_clear_light")))));
  clearTextButton_->setIconSize(QSize(16, 16));
  clearTextButton_->setFlat(true);
  clearTextButton_->setFixedSize(20, 20);
  clearTextButton_->hide();
  connect(clearTextButton_, &QPushButton::clicked, this, [this] { onClearTextButton(); });
  text->addWidget(fromLabel_);
  text->addWidget(nameLabel_);
  text->addWidget(searchTextField_, 1);
  text->addWidget(clearTextButton_);
  bar->addWidget(searchTextContentView_, 1);

  resultCountLabel_ = new QLabel(top);
  resultCountLabel_->setFont(font);
  resultCountLabel_->setStyleSheet(QStringLiteral("color: #" DNMR_HEX_SECONDARY_TEXT ";"));
  bar->addWidget(resultCountLabel_);
  // Makes one arrow button at the end of the bar. It starts disabled, because no result is open
  // yet; updateResultNavigation() enables it.
  auto arrow = [&](const char* name) {
    auto* button = new BoardCursorButton(top);
    button->setFixedSize(24, 24);
    const QImage image = StyleUtil::getImageByName(QString::fromLatin1(name));
    button->setHoverImage(image);
    button->setUnHoverImage(image);
    button->setDisableImage(StyleUtil::getImageByName(QString::fromLatin1(name), palette::secondaryText()));
    button->setEnabled(false);
    bar->addWidget(button);
    return button;
  };
  upButton_ = arrow("icon_chatlist_arrowup");
  downButton_ = arrow("icon_sign_arrowdown");
  connect(upButton_, &QAbstractButton::clicked, this, [this] { onUpButton(); });
  connect(downButton_, &QAbstractButton::clicked, this, [this] { onDownButton(); });
  closeSearchButton_ = new BoardCursorButton(top);
  closeSearchButton_->setFixedSize(24, 24);
  const QImage close = StyleUtil::getImageByName(QStringLiteral("icon_navigation_close"));
  closeSearchButton_->setHoverImage(close);
  closeSearchButton_->setUnHoverImage(close);
  connect(closeSearchButton_, &QAbstractButton::clicked, this, [this] { onCloseButton(); });
  bar->addWidget(closeSearchButton_);
  column->addWidget(top);

  rows_ = new RowsModel(*this);
  tableView_ = new QListView(this);
  tableView_->setModel(rows_);
  tableView_->setItemDelegate(new ChatRoomSearchCellView(tableView_));
  tableView_->setFrameShape(QFrame::NoFrame);
  // The view may take one row's size for all of them, so the delegate has to give the same height
  // for members and messages.
  tableView_->setUniformItemSizes(true);
  // By item, the end of the list left a gap under its last row.
  tableView_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  tableView_->setSelectionMode(QAbstractItemView::SingleSelection);
  // A click on a row leaves the keyboard focus in the field, so the keys keep reaching
  // doCommand().
  tableView_->setFocusPolicy(Qt::NoFocus);
  tableView_->setFixedHeight(0);
  connect(tableView_, &QListView::clicked, this, [this](const QModelIndex& index) { chooseRow(index.row()); });
  column->addWidget(tableView_);
  column->addStretch();

  // The callbacks are stored in the model and hold a guarded pointer, so one that runs after the
  // widget is gone does nothing.
  QPointer<ChatRoomSearchViewController> self(this);
  model_.dataSourceNeedReload = [self] {
    if (self) self->onReload();
  };
  model_.notFound = [self] {
    if (self && self->delegate_) self->delegate_->onChatroomSearchViewNotFound();
  };
  // A plain repaint, not a reset: the rows are the same, and the scroll position and marked row
  // must stay.
  model_.rowsNeedRepaint = [self] {
    if (self) self->tableView_->viewport()->update();
  };
  refreshLabels();
}

ChatRoomSearchViewController::~ChatRoomSearchViewController() = default;

// Also used when just the marked row moves. The reset comes first because it loses the scroll
// position; with selectIndex_ at -1 nothing is scrolled to.
void ChatRoomSearchViewController::reloadTable() {
  rows_->reset();
  if (selectIndex_ >= 0 && selectIndex_ < rows_->rowCount()) tableView_->scrollTo(rows_->index(selectIndex_));
}

void ChatRoomSearchViewController::setupRoomInfoWithRoomInfo(const std::shared_ptr<GroupInfo>& group,
                                                             const std::shared_ptr<ChatRoom>& room, bool showMember) {
  model_.group = group;
  // With a group the room is dropped, since other methods test model_.group to tell the two kinds
  // of conversation apart.
  model_.chatRoom = group ? nullptr : room;
  // Also drops an answer still coming for the room shown before.
  model_.clearData();
  emptyField();
  refreshLabels();
  model_.selectedDataModel.reset();
  // The opened result and this flag are cleared before the two updates below, which read them.
  inSelectMessageMode_ = false;
  updateResultListHeight();
  updateResultNavigation();
  searchTextField_->setFocus();
  // Comes last, because the clearing above would wipe the members it lists.
  if (showMember) enterMemberPicking();
}

// Runs whenever the model reports new rows. A member list marks its first row, so Enter picks it
// at once; a message list marks none, so Enter searches again. The height is set first so that the
// scrolling in reloadTable() works on the final viewport.
void ChatRoomSearchViewController::onReload() {
  updateResultListHeight();
  selectIndex_ = (!model_.dataSource.isEmpty() && model_.searchMembering) ? 0 : -1;
  reloadTable();
}

// The list is as high as its rows up to the cap: 3 rows give 156, while 4 would give 208 and are
// held to 200. The owner is told that plus the bar, so 196 for 3 rows and 40 when the list is
// collapsed.
void ChatRoomSearchViewController::updateResultListHeight() {
  listHeight_ =
      inSelectMessageMode_ ? 0.f : std::min(kMaxListH, kSearchCellH * static_cast<float>(model_.dataSource.size()));
  tableView_->setFixedHeight(static_cast<int>(listHeight_));
  if (delegate_) delegate_->onChatroomSearchViewNeedChangeHeightWithHeight(listHeight_ + kTopViewH);
}

// Finds the opened result by pointer, so a row object that a newer search has replaced counts as
// not found and blanks the label. The number runs against the list order: of 5 rows, row 0 shows
// 5/5 with Up enabled, row 2 shows 3/5 with both arrows, and row 4 shows 1/5 with Down enabled.
void ChatRoomSearchViewController::updateResultNavigation() {
  upButton_->setEnabled(false);
  downButton_->setEnabled(false);
  const qsizetype position =
      model_.selectedDataModel ? model_.dataSource.indexOf(model_.selectedDataModel) : qsizetype(-1);
  if (position < 0) {
    resultCountLabel_->setText(QString(""));
    return;
  }
  const qsizetype count = model_.dataSource.size();
  resultCountLabel_->setText(QStringLiteral("%1/%2").arg(count - position).arg(count));
  if (position == 0) {
    upButton_->setEnabled(true);
  } else if (position == count - 1) {
    downButton_->setEnabled(true);
  } else {
    upButton_->setEnabled(true);
    downButton_->setEnabled(true);
  }
}

// The clear button is hidden by hand, because clearing from code does not reach onTextChanged().
void ChatRoomSearchViewController::emptyField() {
  searchTextField_->clear();
  clearTextButton_->hide();
}

// searchMembering has to be set before listMembers(): a delayed listing is dropped without it, and
// onReload() needs it to mark the first row. The earlier sender stays in the model until another
// is chosen or the picking is left.
void ChatRoomSearchViewController::enterMemberPicking() {
  textContentLeading_ = kLeadingSearchMember;
  searchMemberButton_->hide();
  emptyField();
  model_.searchMembering = true;
  listMembers([](ChatRoomSearchViewModel& model) { model.getMemberDataModels(); });
  refreshLabels();
}

void ChatRoomSearchViewController::listMembers(std::function<void(ChatRoomSearchViewModel&)> list) {
  // This copy keeps the group alive during the read, so the comparison below cannot match a
  // different group.
  const GroupInfoPtr group = model_.group;
  if (!group || groupcontacts::inRecord(*group)) return list(model_);
  QPointer<ChatRoomSearchViewController> self(this);
  // Every ask waits in turn, so the last one (the field's latest text) is what stays listed.
  groupcontacts::whenRead(group, this, [self, group, list] {
    // By now the panel may show another conversation or have left member picking; the listing
    // would then overwrite rows that belong to something else.
    if (self->model_.group == group && self->model_.searchMembering) list(self->model_);
  });
}

// Ends both the picking and an already chosen sender. This is the one place that shows the member
// button again: while a sender is set it stays hidden, and a click on the name reopens the
// picking. The labels come last, as they read both values changed here.
void ChatRoomSearchViewController::leaveMemberPickingAndDropSender() {
  textContentLeading_ = kLeadingNormal;
  searchMemberButton_->show();
  model_.searchMembering = false;
  model_.clearData();
  model_.searchSender = QString("");
  refreshLabels();
}

// Three states: picking shows the "From" text alone, a chosen sender shows it with the name, and
// no sender hides both labels. It reads only stored state, so it must be called again after
// searchMembering, searchSender or senderName_ changes.
void ChatRoomSearchViewController::refreshLabels() {
  const QString from = foundation::localized(kFromKey);
  if (model_.searchMembering) {
    fromLabel_->setText(from);
    nameLabel_->setText(QString(""));
  } else if (!model_.searchSender.isEmpty()) {
    fromLabel_->setText(from + QStringLiteral(" "));
    // A group names its members from its member list in memory, whoever set the sender.
    nameLabel_->setText(model_.group ? model_.getDisplayNameWithSender(model_.searchSender) : senderName_);
  } else {
    fromLabel_->setText(QString(""));
    nameLabel_->setText(QString(""));
  }
  // A hidden label takes no room or spacing in the layout, so the field then starts at the left
  // edge of the box.
  fromLabel_->setVisible(!fromLabel_->text().isEmpty());
  nameLabel_->setVisible(!nameLabel_->text().isEmpty());
  // Member picking types a name in green with no placeholder.
  const QColor textColor = model_.searchMembering ? DefaultStyle::greenTextColor() : palette::mainText();
  // Starts from the field's own palette so its other colours stay. The variable shares its name
  // with the palette namespace, but before `::` the compiler looks up namespaces and types, so
  // palette::secondaryText() still reaches the namespace.
  QPalette palette = searchTextField_->palette();
  palette.setColor(QPalette::Text, textColor);
  palette.setColor(QPalette::PlaceholderText, palette::secondaryText());
  searchTextField_->setPalette(palette);
  searchTextField_->setPlaceholderText(model_.searchMembering ? QString() : foundation::localized(kPlaceholderKey));
}

void ChatRoomSearchViewController::chooseMember(int row) {
  if (row < 0 || row >= model_.dataSource.size()) return;
  // Holds the row by its own pointer, because clearData() below empties the list it came from.
  const ChatRoomSearchDataModelPtr chosen = model_.dataSource.at(row);
  model_.searchSender = chosen->accountName;
  model_.searchMembering = false;
  // A one-to-one room's name comes from the chosen row (the signed-in account's name, or the
  // room's contact), which the room's servicer would read again from the database.
  senderName_ = model_.group ? QString() : chosen->displayName;
  refreshLabels();
  model_.clearData();
  searchTextField_->setFocus();
}

void ChatRoomSearchViewController::chooseResult(int row) {
  if (row < 0 || row >= model_.dataSource.size()) return;
  const ChatRoomSearchDataModelPtr chosen = model_.dataSource.at(row);
  // The opened result is set before the updates, which look it up. The list collapses to height 0
  // but the rows stay in the model, so the arrows can step through them.
  model_.selectedDataModel = chosen;
  inSelectMessageMode_ = true;
  updateResultListHeight();
  updateResultNavigation();
  // A row never drawn (stepped to by the arrows) reads its record first; by then another choice
  // may have replaced it, and a message deleted meanwhile is not scrolled to.
  QPointer<ChatRoomSearchViewController> self(this);
  model_.withRecord(chosen, [self, chosen](const std::shared_ptr<MessageProtocol>& record) {
    // Compares by row object: if Up is pressed twice quickly, the record of the first step may
    // arrive after the second was chosen, and it is then ignored.
    if (!self || !record || self->model_.selectedDataModel != chosen || !self->delegate_) return;
    self->delegate_->onChatroomSearchViewSelectMessageWithChatObject(record);
  });
}

void ChatRoomSearchViewController::chooseRow(int row) {
  if (model_.searchMembering)
    chooseMember(row);
  else
    chooseResult(row);
}

// Typing filters members as it goes; a message search waits for Enter.
void ChatRoomSearchViewController::onTextChanged(const QString& text) {
  clearTextButton_->setVisible(!text.isEmpty());
  if (model_.searchMembering)
    listMembers([text](ChatRoomSearchViewModel& model) { model.doSearchMemberWithText(text); });
}

// Returning to the field unfolds the list again from the rows still held, and forgets the opened
// result. With no row marked, the next Enter starts a new search instead of opening a row.
void ChatRoomSearchViewController::onFieldFocus() {
  model_.selectedDataModel.reset();
  inSelectMessageMode_ = false;
  updateResultListHeight();
  updateResultNavigation();
  selectIndex_ = -1;
  reloadTable();
}

// True swallows the key; false lets the field handle it as well.
bool ChatRoomSearchViewController::doCommand(int key) {
  const int count = static_cast<int>(model_.dataSource.size());
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter picks the marked member while picking. Otherwise it opens the marked result, or with
      // none marked (-1) searches for the text, limited to the chosen sender.
      if (model_.searchMembering) {
        if (count > 0 && selectIndex_ >= 0 && selectIndex_ < count) chooseMember(selectIndex_);
      } else if (selectIndex_ == -1) {
        model_.doSearchMessageWithText(searchTextField_->text(), model_.searchSender);
      } else if (selectIndex_ >= 0 && selectIndex_ < count) {
        chooseResult(selectIndex_);
      }
      return true;
    case Qt::Key_Up:
      if (count == 0) return false;
      // Up from the first row unmarks it, so that Enter searches again.
      selectIndex_ = selectIndex_ <= 0 ? -1 : selectIndex_ - 1;
      reloadTable();
      return true;
    case Qt::Key_Down:
      // With 3 rows Down goes from -1 to 0, 1 and 2; a further press changes nothing and goes to
      // the field.
      if (count == 0 || selectIndex_ >= count - 1) return false;
      ++selectIndex_;
      reloadTable();
      return true;
    case Qt::Key_Backspace:
      // This runs before the field deletes anything, so empty means it was empty already; deleting
      // the last letter goes through onTextChanged() instead. With a sender set and results
      // listed, the first press clears the results and the second drops the sender.
      if (searchTextField_->text().isEmpty()) {
        if (model_.searchMembering)
          listMembers([](ChatRoomSearchViewModel& model) { model.getMemberDataModels(); });
        else if (!model_.searchSender.isEmpty() && count == 0)
          leaveMemberPickingAndDropSender();
        else
          model_.clearData();
      }
      return false;
    default:
      return false;
  }
}

// Returning true stops the event, so a key handled by doCommand() never reaches the field.
bool ChatRoomSearchViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == searchTextField_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (doCommand(key)) return true;
  } else if (watched == nameLabel_ && event->type() == QEvent::MouseButtonRelease) {
    onNameLabel();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void ChatRoomSearchViewController::onSenderSearchButton() {
  enterMemberPicking();
}

void ChatRoomSearchViewController::onNameLabel() {
  enterMemberPicking();
}

// Drops the text, the rows and the opened result, but keeps the sender filter.
void ChatRoomSearchViewController::onClearTextButton() {
  emptyField();
  model_.clearData();
  model_.selectedDataModel.reset();
  inSelectMessageMode_ = false;
  updateResultListHeight();
  updateResultNavigation();
}

// Drops the sender before hiding, so the next opening starts unfiltered; a panel that is merely
// hidden from outside keeps it.
void ChatRoomSearchViewController::onCloseButton() {
  leaveMemberPickingAndDropSender();
  if (delegate_) delegate_->onChatroomSearchViewNeedHide();
}

// Up goes one row further down the list while the shown number falls: from row 0 of 5 (5/5) to row
// 1 (4/5). The place is looked up on each press, as the rows may have changed since.
void ChatRoomSearchViewController::onUpButton() {
  const qsizetype at = model_.selectedDataModel ? model_.dataSource.indexOf(model_.selectedDataModel) : -1;
  if (at >= 0 && at + 1 < model_.dataSource.size()) chooseResult(static_cast<int>(at + 1));
}

void ChatRoomSearchViewController::onDownButton() {
  const qsizetype at = model_.selectedDataModel ? model_.dataSource.indexOf(model_.selectedDataModel) : -1;
  if (at > 0) chooseResult(static_cast<int>(at - 1));
}

// Takes one step back for each press. While picking with text typed, the first Esc empties the
// field and lists everyone, the second leaves the picking, and the third answers true. With a
// sender and text, it goes text and results, then sender, then close.
bool ChatRoomSearchViewController::checkESCButton() {
  if (isHidden()) return true;
  const bool empty = searchTextField_->text().isEmpty();
  if (model_.searchMembering) {
    if (empty) {
      leaveMemberPickingAndDropSender();
    } else {
      emptyField();
      listMembers([](ChatRoomSearchViewModel& model) { model.getMemberDataModels(); });
    }
    return false;
  }
  if (empty) {
    if (model_.searchSender.isEmpty()) return true;
    leaveMemberPickingAndDropSender();
    return false;
  }
  emptyField();
  model_.clearData();
  return false;
}
