#include "ui/search/SearchViewController.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

#include "core/chatlist/ChatListDisplayNames.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/LargeRelease.h"
#include "core/groups/GroupInfo.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "ui/chatlist/ChatListContextMenu.h"
#include "ui/chatlist/EditChatListViewController.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/ListTableSetup.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/foundation/WidgetColors.h"
#include "ui/search/SearchContextMenu.h"
#include "ui/search/SearchResultRows.h"
#include "ui/search/SearchTexts.h"
#include "ui/shell/CustomTittleWindowController.h"

using namespace globalsearch;
using namespace searchtexts;

namespace {

// An answer of this many matches (their ids, and the records of up to as many rooms) is given
// back to the system as soon as it goes: typing a word every message holds, over a large account,
// makes one per letter.
constexpr qsizetype kLargeAnswerMessages = 10000;

void noteReleaseOf(const QList<Result>& chats) {
  qsizetype messages = 0;
  for (const Result& result : chats) messages += result.messageIds.size();
  if (messages >= kLargeAnswerMessages) largerelease::note();
}

}  // namespace

class SearchViewController::RowsModel : public QAbstractTableModel {
 public:
  explicit RowsModel(SearchViewController& owner) : QAbstractTableModel(&owner), owner_(owner) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(owner_.rows_.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::SizeHintRole && index.row() < rowCount())
      return QSize(0, owner_.rows_.at(index.row()).header ? kHeaderHeight : kRowHeight);
    return QVariant();
  }
  void reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  SearchViewController& owner_;
};

class SearchViewController::MenuHost : public ChatListMenuHost {
 public:
  explicit MenuHost(SearchViewController& owner) : owner_(owner) {}
  DNMRAlertBaseViewController* menuViewController() override { return &owner_; }
  QList<chatlist::ChatListRow> menuDataSource() const override { return {}; }
  void reloadChatList() override { owner_.loadContactListDataSource(); }
  void reloadTableView() override { owner_.reloadTable(); }
  void openInNewWindow(const chatlist::ChatListRow& row) override { owner_.openInNewWindow(row); }

 private:
  SearchViewController& owner_;
};

SearchViewController::SearchViewController(QWidget* parent)
    : DNMRAlertBaseViewController(parent),
      shown_([this] {
        if (tableView_) tableView_->viewport()->update();
      }),
      menuHost_(std::make_unique<MenuHost>(*this)),
      displayNames_(new chatlist::ChatListDisplayNames(this)) {
  connect(displayNames_, &chatlist::ChatListDisplayNames::namesChanged, this, [this] {
    if (tableView_) tableView_->viewport()->update();
  });
  widgetcolors::fillWindow(this, palette::windowBackground());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  model_ = new RowsModel(*this);
  tableView_ = new QTableView(this);
  listtable::setUp(tableView_);
  tableView_->setModel(model_);
  tableView_->setItemDelegate(new searchrows::SearchRowPainter(*this, tableView_));
  tableView_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  connect(tableView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) selectRow(current.row());
          });
  connect(tableView_, &QTableView::clicked, this, [this](const QModelIndex& index) {
    // A second click on the chosen row (a header toggled twice) counts too.
    if (index.isValid() && index == tableView_->currentIndex() && rows_.value(index.row()).header)
      selectRow(index.row());
  });
  tableView_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tableView_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    const QModelIndex index = tableView_->indexAt(pos);
    if (index.isValid()) tableViewRightClick(index.row(), tableView_->viewport()->mapToGlobal(pos));
  });
  column->addWidget(tableView_, 1);

  noResultLabel_ = new QLabel(tableView_->viewport());
  noResultLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  noResultLabel_->setWordWrap(true);
  noResultLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  noResultLabel_->setFont(DefaultStyle::systemFont(14));
  widgetcolors::setTextColor(noResultLabel_, palette::secondaryText());
  noResultLabel_->setText(foundation::localized(kNoResults));
  noResultLabel_->hide();
  tableView_->viewport()->installEventFilter(this);
}

bool SearchViewController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tableView_->viewport() && event->type() == QEvent::Resize) updateNoResults();
  return DNMRAlertBaseViewController::eventFilter(watched, event);
}

bool SearchViewController::showsNoResults() const {
  if (tableShowMode_ != 0 || searchText_.isEmpty() || !listsReady_) return false;
  // Until the message search answers, the chats it may find are still to come.
  if (searchText_.size() >= kMinimumMessageSearchLength && chatsAnsweredText_ != searchText_) return false;
  for (int s = 0; s < kSectionCount; ++s) {
    for (const Result& result : sections_[s])
      if (result.kind != Result::Kind::SearchById) return false;
  }
  return true;
}

void SearchViewController::updateNoResults() {
  const bool shown = showsNoResults();
  noResultLabel_->setVisible(shown);
  if (!shown) return;
  // Under the ID row, as the chat list places its own line under its tag bar.
  const QRect area = tableView_->viewport()->rect();
  noResultLabel_->setGeometry(area.adjusted(24, kRowHeight + 24, -24, 0));
}

ChatListMenuHost& SearchViewController::menuHost() {
  return *menuHost_;
}

void SearchViewController::openInNewWindow(const chatlist::ChatListRow& room) {
  if (delegate_) delegate_->openInNewWindow(room);
}

void SearchViewController::tableViewRightClick(int row, const QPoint& globalPos) {
  searchmenu::recordOfRow(*this, row, [this, globalPos](const std::optional<searchmenu::MenuRecord>& record) {
    if (!record) return;
    QMenu* menu = searchmenu::createMenu(*this, *record, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
  });
}

SearchViewController::~SearchViewController() = default;

void SearchViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  loadContactListDataSource();
}

void SearchViewController::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Every showing loads the lists again, so a hidden pane keeps none (with 10,000 contacts they
  // are megabytes); a load still running is not installed.
  ++*listsGeneration_;
  lists_ = {};
  listsReady_ = false;
  // The message search's section is the closing's to drop; the others hold the lists' records
  // and come back with them (the text stays while the window is only minimised).
  for (int s = 0; s < kSectionCount; ++s) {
    if (s != kChats) sections_[s].clear();
  }
  reloadTable();
}

void SearchViewController::loadContactListDataSource() {
  QPointer<SearchViewController> self(this);
  const quint64 generation = ++*listsGeneration_;
  // One load at a time, and one overtaken before it began does not run: a large account's lists
  // are tens of MiB while they are read, and requests can come in bursts.
  if (!listsQueue_) listsQueue_ = platform::DispatchQueue::create(QStringLiteral("DNMR.Search.Lists"));
  listsQueue_->async([self, generation, latest = listsGeneration_] {
    if (latest->load() != generation) return;
    auto lists = std::make_shared<Lists>(Lists::load());
    platform::DispatchQueue::main()->async([self, lists, generation] {
      // A load asked for while this one read (after a change) installs the lists it reads.
      if (!self || generation != self->listsGeneration_->load()) return;
      self->lists_ = std::move(*lists);
      self->listsReady_ = true;
      // A text typed before they came is matched against them now; the message search stands.
      if (!self->searchText_.isEmpty()) self->filterLists();
      Q_EMIT self->listsLoaded();
    });
  });
}

void SearchViewController::refreshSearchResultList() {
  if (searchText_.isEmpty()) return;
  QPointer<SearchViewController> self(this);
  loadContactListDataSource();
  // The search runs again at once, not after the load (as the lists stood).
  platform::DispatchQueue::main()->async([self] {
    if (self) self->updateSearchText(self->searchText_);
  });
}

void SearchViewController::updateSearchText(const QString& text) {
  searchText_ = text;
  if (text.size() < kMinimumMessageSearchLength) {
    // A message search still queued could no longer be applied: it is skipped.
    ++*chatSearchGeneration_;
  }
  if (text.isEmpty()) {
    dropChats();
    // The rows hold their chats too: rebuilt, the answer goes with them.
    reloadTable();
    return;
  }
  if (text.size() < kMinimumMessageSearchLength) {
    noteReleaseOf(sections_[kChats]);
    sections_[kChats].clear();
  } else {
    searchChatHistory(text);
  }
  filterLists();
}

void SearchViewController::filterLists() {
  const QList<Result> chats = sections_[kChats];
  sections_ = filter(lists_, searchText_);
  sections_[kChats] = chats;
  reloadTable();
}

void SearchViewController::searchChatHistory(const QString& text) {
  QPointer<SearchViewController> self(this);
  // Typing a word starts a search per letter: on the shared pool they all ran at once, each
  // holding every message its text matched (hundreds of MiB for a common word).
  if (!chatSearchQueue_) chatSearchQueue_ = platform::DispatchQueue::create(QStringLiteral("DNMR.Search.Messages"));
  const quint64 generation = ++*chatSearchGeneration_;
  chatSearchQueue_->async([self, text, generation, latest = chatSearchGeneration_] {
    // Overtaken by a newer text, before it began or while it reads: it ends without an answer.
    std::optional<QList<Result>> answer =
        globalsearch::searchChatHistory(text, [&] { return latest->load() != generation; });
    if (!answer) return;
    auto found = std::make_shared<QList<Result>>(std::move(*answer));
    platform::DispatchQueue::main()->async([self, text, found] {
      // An answer for an older text never replaces that of the current one.
      if (!self || self->searchText_ != text) {
        noteReleaseOf(*found);
        return;
      }
      noteReleaseOf(self->sections_[kChats]);
      self->sections_[kChats] = *found;
      self->chatsAnsweredText_ = text;
      self->shown_.markStale();
      self->reloadTable();
      Q_EMIT self->chatResultsApplied(text);
    });
  });
}

void SearchViewController::dropChats() {
  noteReleaseOf(sections_[kChats]);
  sections_[kChats].clear();
  chatsAnsweredText_.clear();
  shown_.clear();
}

void SearchViewController::clearAllResult() {
  // The pane closes, its field cleared without an edit (Escape): the search of the text stops
  // within its next batch, and an answer already on its way finds the text gone.
  searchText_.clear();
  ++*chatSearchGeneration_;
  dropChats();
  for (int s : {kContacts, kGroups, kSecretChats, kBots}) sections_[s].clear();
  changeToShowCombineMode();
}

QString SearchViewController::headerText(int section) const {
  const int count = static_cast<int>(sections_[section].size());
  switch (section) {
    case kContacts:
      // The ID row heads the contacts' results but is shown above every section, uncounted.
      return platform::stringWithFormat(foundation::localized(kSectionContact), count - 1);
    case kGroups:
      return platform::stringWithFormat(foundation::localized(kSectionGroup), count);
    case kSecretChats:
      return platform::stringWithFormat("%@ (%lu)", foundation::localized(kSecretChat), count);
    case kChats:
      return platform::stringWithFormat("%@ (%lu)", foundation::localized(kTitleChat), count);
    case kBots:
      return platform::stringWithFormat(foundation::localized(kSectionBot), count);
    default:
      return platform::stringWithFormat(foundation::localized(kNotYourFriend), count);
  }
}

void SearchViewController::rebuildRows() {
  // A new list: clear() would keep the capacity of the longest answer's rows.
  rows_ = {};
  if (tableShowMode_ == 1) {
    for (qint64 id : selectRoomInfo_.messageIds) rows_.append({false, kChats, selectRoomInfo_, id});
    return;
  }
  // One ID row, on its own above the sections: never under a contact header of its own.
  const QList<Result>& contacts = sections_[kContacts];
  const bool idRow = !contacts.isEmpty() && contacts.first().kind == Result::Kind::SearchById;
  if (idRow) rows_.append({false, kContacts, contacts.first(), 0});
  for (int section = 0; section < kSectionCount; ++section) {
    const qsizetype first = section == kContacts && idRow ? 1 : 0;
    if (sections_[section].size() <= first) continue;
    rows_.append({true, section, {}, 0});
    if (collapsedSections_.contains(section)) continue;
    for (qsizetype i = first; i < sections_[section].size(); ++i)
      rows_.append({false, section, sections_[section].at(i), 0});
  }
}

void SearchViewController::reloadTable() {
  rebuildRows();
  const QSignalBlocker block(tableView_->selectionModel());
  model_->reset();
  tableView_->clearSelection();
  tableView_->setCurrentIndex(QModelIndex());
  updateNoResults();
}

void SearchViewController::selectRow(int index) {
  if (index < 0 || index >= rows_.size()) return;
  const Row row = rows_.at(index);
  if (tableShowMode_ == 1) {
    openAt(selectRoomInfo_, row.messageId);
    return;
  }
  if (row.header) {
    if (!collapsedSections_.remove(row.section)) collapsedSections_.insert(row.section);
    reloadTable();
    return;
  }
  const Result& result = row.result;
  if (result.kind == Result::Kind::SearchById) {
    platform::NotificationCenter::defaultCenter().post(kAddContactNotification, QVariant(),
                                                       QVariantMap{{QStringLiteral("searchText"), searchText_}});
    return;
  }
  if (result.kind == Result::Kind::Contact) {
    if (delegate_) delegate_->searchChatroomOrGroupDidSelect(result.contact, nullptr);
    return;
  }
  // A room of the not-friend section carries no matches: it opens like a one-match room.
  if (result.messageIds.size() >= 2) {
    changeToShowChatMode(result);
    return;
  }
  openAt(result, result.messageIds.isEmpty() ? 0 : result.messageIds.first());
}

void SearchViewController::openAt(const Result& result, qint64 messageId) {
  QPointer<SearchViewController> self(this);
  auto open = [self, result](const std::shared_ptr<MessageProtocol>& target) {
    if (!self || !self->delegate_) return;
    if (result.room)
      self->delegate_->searchChatroomOrGroupDidSelect(result.room, target);
    else if (result.group)
      self->delegate_->searchChatroomOrGroupDidSelect(result.group, target);
  };
  if (messageId == 0) {
    open(nullptr);
    return;
  }
  shown_.with(static_cast<bool>(result.group), messageId, open);
}

std::shared_ptr<MessageProtocol> SearchViewController::shownMessage(const Row& row) {
  if (row.header) return nullptr;
  const bool group = static_cast<bool>(row.result.group);
  if (row.messageId) return shown_.find(group, row.messageId);
  if (row.section == kChats && row.result.messageIds.size() == 1)
    return shown_.find(group, row.result.messageIds.first());
  return nullptr;
}

void SearchViewController::changeToShowChatMode(const Result& room) {
  selectRoomInfo_ = room;
  memberPhotosUpdated_.clear();
  hasSelectRoom_ = true;
  tableShowMode_ = 1;
  reloadTable();
  if (!delegate_) return;
  if (room.room)
    delegate_->changeSearchModeToOnlyChat(room.room, searchText_);
  else
    delegate_->changeSearchModeToOnlyChat(room.group, searchText_);
}

void SearchViewController::changeToShowCombineMode() {
  selectRoomInfo_ = Result();
  hasSelectRoom_ = false;
  tableShowMode_ = 0;
  reloadTable();
}

QString SearchViewController::chatTableViewCellGetDisplayNameFromAccountName(const QString& accountName) {
  if (hasSelectRoom_ && selectRoomInfo_.group) return selectRoomInfo_.group->getMemberDisplayName(accountName);
  // A name that needs the database is looked up off the GUI thread; the rows repaint when it comes.
  return displayNames_->displayName(accountName);
}

QString SearchViewController::chatTableViewCellGetPhotoKeyFromAccountName(const QString& accountName) {
  if (hasSelectRoom_ && selectRoomInfo_.group) {
    // The member list's key at once; bringing the member's stored contact up to it reads the
    // database, so that runs off the GUI thread, once per member while the group is chosen.
    const QString key = selectRoomInfo_.group->memberPhotoKey(accountName);
    if (!key.isEmpty() && !memberPhotosUpdated_.contains(accountName)) {
      if (memberPhotosUpdated_.size() >= kDisplayNameCacheLimit) memberPhotosUpdated_.clear();
      memberPhotosUpdated_.insert(accountName);
      platform::DispatchQueue::global()->async(
          [accountName, key] { GroupInfo::updateMemberContactPhoto(accountName, key); });
    }
    return key;
  }
  const QString login = LoginManager::instance().loginAccountName();
  if (auto servicer = std::dynamic_pointer_cast<DNMRIMRetainMessageServicer>(
          DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(login)))
    return servicer->getPhotoKeyFromAccountName(accountName);
  return QString("");
}
