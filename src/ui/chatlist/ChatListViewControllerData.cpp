// The chat list's loading: filter state snapshots for the background loader, the newest result
// applied to the table, the filter entries and switching, the expiry marks and the draft list.
#include <QLabel>
#include <mutex>

#include "core/chatlist/ChatListLoader.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "ui/chatlist/ChatListModel.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/chatlist/SelectTagViewController.h"
#include "ui/foundation/CursorButton.h"

namespace {

// Built on the first call, so a registration made during static initialisation still finds a ready
// mutex.
std::mutex& draftListMutex() {
  static std::mutex mutex;
  return mutex;
}

// One request for the whole process, shared by every controller. Touch it only with draftListMutex
// held. It stays empty until something is registered.
ChatListViewController::DraftListRequest& draftListRequest() {
  static ChatListViewController::DraftListRequest request;
  return request;
}

}  // namespace

// Replaces the earlier request. Passing an empty function turns fetching off again, because
// requestDraftList returns early on one.
void ChatListViewController::setDraftListRequest(DraftListRequest request) {
  std::lock_guard lock(draftListMutex());
  draftListRequest() = std::move(request);
}

// Only stores the switches. Shown rows and filter entries stay as they are until the next
// getChatRoomData or getTagList hands the new options to the loader.
void ChatListViewController::setOptions(const chatlist::ChatListOptions& options) {
  options_ = options;
}

chatlist::ChatListFilterSnapshot ChatListViewController::takeSnapshot() const {
  chatlist::ChatListFilterSnapshot snapshot;
  snapshot.accountName = LoginManager::instance().loginAccountName();
  snapshot.tags = chatlist::copyTagModels(arrTags_);
  snapshot.tagIndex = tagIndex_;
  snapshot.options = options_;
  snapshot.expiry = expiry_;
  return snapshot;
}

void ChatListViewController::getChatRoomData() {
  // A chosen tag is the only selected entry.
  const TagModelPtr entry = chatlist::currentTagEntry(arrTags_, tagIndex_);
  if (entry && entry->type == TagModel::kTypeTag) {
    chatlist::unSelectAllTagModel(arrTags_);
    entry->isSelected = true;
  }
  QPointer<ChatListViewController> weakSelf(this);
  // Taken after the selection flags are set above, because the snapshot copies the entries
  // together with their flags.
  chatlist::ChatListFilterSnapshot snapshot = takeSnapshot();
  snapshot.firstRows = kFirstRows;
  // The callback tells a partial result from a whole one by the complete flag. The weak pointer
  // covers a controller destroyed while its load is still running.
  loader_->requestLoad(std::move(snapshot), [weakSelf](const chatlist::ChatListLoader::LoadResult& result) {
    if (!weakSelf) return;
    if (result.complete)
      weakSelf->applyLoadResult(result.rows, result.generation);
    else
      weakSelf->applyFirstRows(result.rows);
  });
}

void ChatListViewController::applyFirstRows(const QList<chatlist::ChatListRow>& rows) {
  // Search results are made from the whole list: they wait for it.
  if (searching_) return;
  // A partial result leaves appliedLoadGeneration_ alone and emits no wholeListApplied, so neither
  // ever reports a list that is still incomplete.
  dataSource_ = chatlist::mergeFirstRows(dataSource_, rows);
  reloadTable();
  checkStartChatViewNeedShow();
}

void ChatListViewController::applyLoadResult(const QList<chatlist::ChatListRow>& rows, quint64 generation) {
  // Stored before the signal below, so a slot that reads appliedLoadGeneration() sees the
  // generation of the rows it is told about.
  appliedLoadGeneration_ = generation;
  dataSource_ = rows;
  if (searching_) {
    // Must follow the assignment of dataSource_, since the result is searched anew in the fresh
    // rows.
    searchDataSourceAndUpdateTableView();
  } else {
    reloadTable();
  }
  checkStartChatViewNeedShow();
  // Counts the loaded rows, not the visible ones: with 200 loaded and a search matching 3, it
  // sends 200.
  Q_EMIT wholeListApplied(static_cast<int>(rows.size()));
}

void ChatListViewController::getTagList() {
  QPointer<ChatListViewController> weakSelf(this);
  loader_->requestTagList(LoginManager::instance().loginAccountName(), options_,
                          [weakSelf](const QList<TagModelPtr>& entries) {
                            if (weakSelf) weakSelf->applyTagList(entries);
                          });
}

void ChatListViewController::applyTagList(const QList<TagModelPtr>& entries) {
  // The index is a position, which may shift when entries come or go. It is worked out from the
  // old and new lists together, so this has to run before arrTags_ is replaced.
  tagIndex_ = chatlist::findTagIndex(arrTags_, entries, tagIndex_);
  chatlist::markSelectedTag(entries, tagIndex_);
  arrTags_ = entries;
  // The picker gets its own copies. As the accessor creates it on first use, the first tag list to
  // arrive also builds the picker.
  selectTagViewController()->setArrTags(chatlist::copyTagModels(arrTags_));
  if (chatlist::tagListReloadNeedsRows(tagIndex_)) getChatRoomData();
}

void ChatListViewController::reloadTagList() {
  getTagList();
}

// A null entry keeps the current filter but still closes the picker and reloads the rows.
void ChatListViewController::didSelectTag(const TagModelPtr& tagModel) {
  if (tagModel) {
    QString label;
    switch (tagModel->type) {
      case TagModel::kTypeAll:
        label = foundation::localized(QStringLiteral("All"));
        break;
      case TagModel::kTypeFriends:
        label = foundation::localized(QStringLiteral("Friend"));
        break;
      case TagModel::kTypeGroups:
        label = foundation::localized(QStringLiteral("title_group"));
        break;
      case TagModel::kTypeSecretChats:
        label = foundation::localized(QStringLiteral("Secret Chat"));
        break;
      case TagModel::kTypeTag:
        label = tagModel->tag ? tagModel->tag->tag_name : QString();
        break;
      default:
        break;
    }
    // A tag that is no longer among the entries, or an unknown kind, changes no filter.
    if (const std::optional<int> index = chatlist::tagIndexForChosenEntry(arrTags_, *tagModel)) {
      tagIndex_ = index;
      chatlist::markSelectedTag(arrTags_, tagIndex_);
      setTagButtonForFilter(label, tagModel->type != TagModel::kTypeAll);
    }
  }
  setSelectTagMode(false);
  getChatRoomData();
}

void ChatListViewController::onTagBackButton() {
  // Position 0 is the "All" entry.
  tagIndex_ = 0;
  setTagButtonForFilter(foundation::localized(QStringLiteral("All")), false);
  getChatRoomData();
  chatlist::markSelectedTag(arrTags_, tagIndex_);
  // The picker works on copies, so it needs a new set to show the moved mark.
  selectTagViewController()->setArrTags(chatlist::copyTagModels(arrTags_));
}

void ChatListViewController::setTagButtonForFilter(const QString& label, bool filtered) {
  tagButtonLabel_->setText(label);
  const int leading = filtered ? kTagButtonLeadingFilter : kTagButtonLeadingAll;
  tagButtonTitleViewLeading_ = leading;
  selectTagButtonLeading_ = leading;
  tagButtonViewBackButton_->setHidden(!filtered);
  layoutTagButton();
}

void ChatListViewController::getExpiredMessageDataAsync() {
  QPointer<ChatListViewController> weakSelf(this);
  loader_->requestExpiry(LoginManager::instance().loginAccountName(), [weakSelf](const chatlist::ExpiryTables& tables) {
    if (weakSelf) weakSelf->applyExpiryTables(tables);
  });
}

void ChatListViewController::applyExpiryTables(const chatlist::ExpiryTables& tables) {
  // Kept for takeSnapshot, so later loads start with these tables.
  expiry_ = tables;
  if (chatlist::applyExpiryMarks(dataSource_, tables)) model_->refreshAll();
}

void ChatListViewController::requestDraftList() {
  const QString account = LoginManager::instance().loginAccountName();
  if (account.isEmpty()) return;
  DraftListRequest request;
  {
    std::lock_guard lock(draftListMutex());
    // Copied under the lock and called after its release: a request that itself calls
    // setDraftListRequest would otherwise block on the non-recursive mutex.
    request = draftListRequest();
  }
  if (!request) return;
  if (const auto servicer = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account)) request(servicer);
}
