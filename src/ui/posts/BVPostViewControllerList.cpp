// The feed window's list: first pages, paging at the bottom, the reload notice, the rows and the
// cards' actions.
#include <QScrollBar>

#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/posts/BVPostViewController.h"
#include "ui/posts/PostFeedPictures.h"
#include "ui/posts/PostFeedTableView.h"
#include "ui/posts/PostFeedTexts.h"

namespace t = postfeed::texts;

void BVPostViewController::loadData() {
  // Holds back paging while the first page is under way, and checkNewPosts too as long as the list
  // is empty.
  isLoading_ = true;
  QPointer<BVPostViewController> weak(this);
  postModel->loadAllPostList(-1, [weak](const std::optional<SocialPostModel::PostList>& list) {
    // One more hop before the views are touched.
    platform::DispatchQueue::main()->async([weak, list] {
      if (!weak) return;
      weak->isLoading_ = false;
      if (list && !list->isEmpty()) {
        weak->totalCount_ = static_cast<int>(list->size());
        weak->showList(true);
        // Only an empty list is filled, so a second first-page answer does not double the rows.
        if (weak->postModel->allPostList.isEmpty()) weak->postModel->allPostList = *list;
        weak->tableView_->reloadData();
      } else {
        // A missing list and an empty one are treated alike: the empty notice takes the table's
        // place.
        weak->showList(false);
      }
    });
  });
}

void BVPostViewController::loadPersonalData(qint64 cursor, std::optional<qint64> target) {
  isLoading_ = true;
  QPointer<BVPostViewController> weak(this);
  postModel->loadPersonalPostList(
      cursor, target.value_or(0), [weak](const std::optional<SocialPostModel::PostList>& list) {
        if (!weak) return;
        weak->isLoading_ = false;
        if (list && !list->isEmpty()) {
          weak->totalCount_ = static_cast<int>(list->size());
          // The page is appended, not assigned, so a first page relies on the caller having
          // emptied the list.
          weak->postModel->allPostList.append(*list);
          weak->tableView_->reloadData();
          weak->showList(true);
          // Names the person when the window was opened by user id alone. In the own-posts bar the
          // label is hidden, so the text set here is not seen.
          if (weak->friendNameLabel->text().isEmpty()) weak->friendNameLabel->setText(list->first()->displayName());
        } else {
          const bool own = !weak->targetID || *weak->targetID < 1;
          weak->emptyLabel->setText(foundation::localized(QLatin1String(own ? t::kFirstMomentKey : t::kNoMomentsKey)));
          weak->showList(false);
        }
      });
}

// The bars are swapped before loading, so that later paging and checks ask for the feed. Clearing
// targetID keeps the next appearance from turning back to the person's list.
void BVPostViewController::backAction() {
  createPostBGView->show();
  reviewPersonalActionView->hide();
  targetID.reset();
  resetList();
  loadData();
}

void BVPostViewController::reviewPersonalPost() {
  totalCount_ = 0;
  resetList();
  showPersonalBar(true, QString());
  // Without a target the load below asks for the user's own posts, and an empty answer gets the
  // wording for one's own list.
  targetID.reset();
  loadPersonalData(-1, targetID);
}

void BVPostViewController::createPost() {
  platform::NotificationCenter::defaultCenter().post(foundation::kPopupCreatePublicPostNotification);
}

void BVPostViewController::myBoundsChangeNotificationHandler() {
  const QScrollBar* bar = tableView_->verticalScrollBar();
  // Only the very bottom counts: with a maximum of 900, 899 does nothing and 900 asks for a page.
  // The test for 0 also rules out a list too short to scroll, whose value and maximum are both 0.
  if (bar->value() <= 0 || bar->value() < bar->maximum()) return;
  if (isLoading_ || postModel->allPostList.size() < totalCount_) return;
  // The cursor is worked out from the posts listed now, so it needs no state of its own.
  const std::optional<qint64> cursor = SocialPostModel::getLatestNoteID(postModel->allPostList);
  isLoading_ = true;
  QPointer<BVPostViewController> weak(this);
  const auto delivered = [weak](const std::optional<SocialPostModel::PostList>& list) {
    if (!weak) return;
    weak->isLoading_ = false;
    // An empty or failed page changes nothing but the loading flag, so reaching the bottom again
    // asks again.
    if (!list || list->isEmpty()) return;
    weak->totalCount_ += static_cast<int>(list->size());
    weak->postModel->allPostList.append(*list);
    weak->tableView_->reloadData();
  };
  if (isPersonalList()) {
    postModel->loadPersonalPostList(cursor, targetID.value_or(0), delivered);
  } else {
    postModel->loadAllPostList(cursor, delivered);
  }
}

// Handles three kinds of notice: an empty one reloads the list, a noteId with "delete" set takes
// out that row, and a noteId alone fetches that post again. Anything without a noteId is ignored.
void BVPostViewController::updateTable(const QVariantMap& userInfo) {
  if (userInfo.isEmpty()) {
    resetList();
    loadData();
    return;
  }
  const QVariant noteValue = userInfo.value(QStringLiteral("noteId"));
  if (!noteValue.isValid()) return;
  const qint64 noteId = noteValue.toLongLong();
  SocialPostModel::PostList& list = postModel->allPostList;
  if (userInfo.value(QStringLiteral("delete")).toBool()) {
    for (int i = 0; i < list.size(); ++i) {
      if (list.at(i)->noteID != noteId) continue;
      list.removeAt(i);
      // The card and its binding mark go with the post, as both are kept by note id and not by
      // row.
      cards_.remove(noteId);
      bound_.remove(noteId);
      tableView_->reloadData();
      if (list.isEmpty()) loadData();
      return;
    }
    return;
  }
  QPointer<BVPostViewController> weak(this);
  postModel->reloadSinglePostByNoteId(noteId, [weak, noteId](const SocialPostModel::PostList& copy, int index) {
    // A negative index means there is no row to refresh. Otherwise the whole list is replaced by
    // the copy, and dropping the binding mark makes cellForRow give the card its new data.
    if (!weak || index < 0 || copy.isEmpty()) return;
    weak->postModel->allPostList = copy;
    weak->bound_.remove(noteId);
    weak->reloadRow(index);
  });
}

void BVPostViewController::checkNewPosts() {
  // A first page under way brings the newest posts anyway.
  if (checkingNewPosts_ || (isLoading_ && postModel->allPostList.isEmpty())) return;
  // One check at a time: the timer and a window activation may otherwise overlap and put the same
  // posts on top twice.
  checkingNewPosts_ = true;
  QPointer<BVPostViewController> weak(this);
  const int generation = listGeneration_;
  const auto delivered = [weak, generation](const std::optional<SocialPostModel::PostList>& page) {
    if (!weak) return;
    weak->checkingNewPosts_ = false;
    // If resetList ran meanwhile, say from generation 3 to 4, the page belongs to a list no longer
    // shown and is dropped.
    if (!page || page->isEmpty() || generation != weak->listGeneration_) return;
    SocialPostModel::PostList& list = weak->postModel->allPostList;
    QSet<qint64> shown;
    for (const posts::PostPtr& post : list)
      if (post && post->noteID) shown.insert(*post->noteID);
    const qint64 newest = list.isEmpty() || !list.first() ? 0 : list.first()->createTime.value_or(0);
    SocialPostModel::PostList fresh;
    // Overlap means that the page reaches down to a post already shown. With 50, 49, 48 shown and
    // a page of 52, 51, 50, 49, post 50 sets it, 52 and 51 are fresh, and the list becomes 52 to
    // 48. An empty list counts as overlapping, since it has nothing to clear.
    bool overlaps = list.isEmpty();
    for (const posts::PostPtr& post : *page) {
      if (!post || !post->noteID) continue;
      if (shown.contains(*post->noteID)) {
        overlaps = true;
        continue;
      }
      // Posts as old as the newest shown still pass, so two made at the same moment are not lost;
      // an older post missing from the list is not put on top.
      if (post->createTime.value_or(0) >= newest) fresh.append(post);
    }
    if (fresh.isEmpty()) return;
    if (!overlaps) {
      // More new posts than a page holds: the page starts the list afresh, with no gap in it.
      weak->resetList();
      weak->totalCount_ = 0;
    }
    weak->totalCount_ += static_cast<int>(fresh.size());
    weak->postModel->allPostList = fresh + weak->postModel->allPostList;
    // A person whose list was empty is named by the first post, as on a first page.
    if (weak->targetID && *weak->targetID > 0 && weak->friendNameLabel->text().isEmpty())
      weak->friendNameLabel->setText(fresh.first()->displayName());
    weak->showList(true);
    weak->tableView_->reloadData();
  };
  if (isPersonalList()) {
    postModel->loadPersonalPostList(-1, targetID.value_or(0), delivered);
  } else {
    postModel->loadAllPostList(-1, delivered);
  }
}

// Cards are kept by note id, so a card stays with its post when new posts move the rows. A card
// gets its data only when its id is not in bound_; taking an id out of bound_ is how other methods
// ask for a refresh.
SocialPostTableCellViewPtr BVPostViewController::cellForRow(int row) {
  const SocialPostModel::PostList& list = postModel->allPostList;
  if (row < 0 || row >= list.size() || !list.at(row)) return nullptr;
  const qint64 noteID = list.at(row)->noteID.value_or(0);
  SocialPostTableCellViewPtr& card = cards_[noteID];
  if (!card) {
    card = std::make_shared<SocialPostTableCellView>();
    card->cellDelegate = this;
    card->postModel = postModel;
    // The card holds this callback itself; a shared pointer in it would keep the card alive for
    // good.
    std::weak_ptr<SocialPostTableCellView> weakCard = card;
    QPointer<BVPostViewController> weak(this);
    card->repaint = [weak] {
      if (weak) weak->tableView_->viewport()->update();
    };
    card->photoFor = [weak, weakCard](int index, const QSize& size) {
      const auto c = weakCard.lock();
      return c && weak ? weak->photoFor(*c, index, size) : QImage();
    };
  }
  if (!bound_.contains(noteID)) {
    card->setData(postModel->getPostDataByRow(row));
    bound_.insert(noteID);
  }
  return card;
}

QImage BVPostViewController::photoFor(const SocialPostTableCellView& cell, int index, const QSize& size) {
  if (index < 0 || index >= cell.photoFilesArray().size()) return QImage();
  QPointer<BVPostViewController> weak(this);
  return postfeed::FeedPictures::shared().picture(cell.photoFilesArray().at(index), size, [weak](const QImage& image) {
    // The image delivered here only triggers a repaint; it reaches the card through a later call
    // of photoFor.
    if (weak && !image.isNull()) weak->tableView_->viewport()->update();
  });
}

void BVPostViewController::reloadRow(int row) {
  // Accepts the -1 of rowOf, so an action from a card whose post has left the list does nothing.
  if (row < 0 || row >= postModel->allPostList.size()) return;
  if (const posts::PostPtr& post = postModel->allPostList.at(row)) bound_.remove(post->noteID.value_or(0));
  tableView_->reloadData();
}

// Looks the row up by note id each time, because rows shift as posts are added and removed.
int BVPostViewController::rowOf(const SocialPostTableCellView& cell) const {
  const SocialPostModel::PostList& list = postModel->allPostList;
  for (int i = 0; i < list.size(); ++i)
    if (list.at(i) && list.at(i)->noteID == cell.strNoteID) return i;
  return -1;
}

posts::PostPtr BVPostViewController::postOf(const SocialPostTableCellView& cell) const {
  const int row = rowOf(cell);
  return row < 0 ? nullptr : postModel->allPostList.at(row);
}

void BVPostViewController::likeByCellView(SocialPostTableCellView& cell) {
  reloadRow(rowOf(cell));
}

void BVPostViewController::updateCellLayoutByCell(SocialPostTableCellView& cell) {
  reloadRow(rowOf(cell));
}

void BVPostViewController::reviewLike(SocialPostTableCellView& cell) {
  const posts::PostPtr post = postOf(cell);
  if (!post || post->likeCount.value_or(0) <= 0) return;
  showPostLikeList(post);
}

void BVPostViewController::reviewComment(SocialPostTableCellView& cell) {
  const posts::PostPtr post = postOf(cell);
  if (!post) return;
  platform::NotificationCenter::defaultCenter().post(foundation::kPopupPostDetailNotification, QVariant(),
                                                     {{QLatin1String(t::kPostUserInfoKey), QVariant::fromValue(post)}});
}

void BVPostViewController::commentByCellView(SocialPostTableCellView& cell) {
  reviewComment(cell);
}

void BVPostViewController::reviewPersonalAllPost(SocialPostTableCellView& cell) {
  // On a personal list the tap is ignored, as that list is already one person's.
  if (isPersonalList() && !reviewPersonalActionView->isHidden()) return;
  // The post is fetched before resetList, which empties the list searched here and lets go of the
  // cards; cell must not be used after that call.
  const posts::PostPtr post = postOf(cell);
  if (!post) return;
  const qint64 self = LoginManager::instance().user_id();
  // With a user id of 7, a creator of 12 opens that person's posts, while 7, a missing creator or
  // one of 0 opens the user's own.
  if (post->creatorID && *post->creatorID != self && *post->creatorID > 0) {
    targetID = *post->creatorID;
    showPersonalBar(false, post->displayName());
  } else {
    targetID.reset();
    showPersonalBar(true, QString());
  }
  totalCount_ = 0;
  resetList();
  loadPersonalData(-1, targetID);
}

void BVPostViewController::tableCell_openFilesFromFile(const posts::PostFilePtr& file, SocialPostTableCellView& cell) {
  openFile(file, postOf(cell));
}

void BVPostViewController::tableCell_TapMoreFileListbyCell(SocialPostTableCellView& cell) {
  const posts::PostPtr post = postOf(cell);
  if (!post) return;
  QList<posts::PostFilePtr> files;
  // Pictures are left out, so a post with nothing but pictures opens no list.
  for (const posts::PostFilePtr& file : post->files)
    if (file && !file->isImageFile()) files.append(file);
  if (files.isEmpty()) return;
  openFileList(files, post, foundation::localized(QLatin1String(t::kFileListKey)));
}

void BVPostViewController::tableCell_OpenPhotosFromArray(const QList<posts::PostFilePtr>& photos, int index,
                                                         SocialPostTableCellView& cell) {
  (void)cell;
  // The sign is checked before the cast, which would turn -1 into 4294967295.
  if (index >= 0) openPhotosVCFromArray(photos, static_cast<quint32>(index));
}
