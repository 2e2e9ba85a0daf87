/*
 * Supplies the rows of the single post list: row 0 is the post's card, and the following rows are
 * the entries of postReplys, or one placeholder row when there are none. reloadData fills the
 * cells first and reloads the list afterwards, because heights, painting and hit tests read those
 * cells. A click arrives as a row and a point, is hit-tested by the row's cell, and returns here
 * as a cell callback. That callback finds the row, then the entry in postReplys, and passes it on
 * to the delegate.
 */
#include "ui/posts/BVSinglePostTableViewObject.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include "core/foundation/BundleEx.h"
#include "core/posts/SocialPostModel.h"
#include "core/session/LoginManager.h"
#include "ui/cells/MessageLinks.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/posts/BVSinglePostTexts.h"
#include "ui/posts/PostFeedPictures.h"

namespace t = singlepost::texts;
using M = SocialPostModel;

namespace {

// The 13-key dictionary the card is filled from.
QVariantMap postDataDict(const posts::PostPtr& post) {
  // The post must not be null; configurePostCell checks this before calling. An unset creation
  // time, note ID or creator ID leaves its key out of the dictionary, while unset like and reply
  // counts are entered as 0.
  QVariantMap dict;
  const QString msg = post->getMsg();
  // A null message is entered as an empty but non-null string.
  dict.insert(QLatin1String(M::kPostMessage), msg.isNull() ? QStringLiteral("") : msg);
  dict.insert(QLatin1String(M::kPostCreatorName), post->creatorName);
  if (post->createTime) dict.insert(QLatin1String(M::kPostCreateTime), *post->createTime);
  dict.insert(QLatin1String(M::kPostCreatorAvatarPhotoKey), post->photoKey());
  dict.insert(QLatin1String(M::kPostLikeCount), post->likeCount.value_or(0));
  dict.insert(QLatin1String(M::kPostIsLiked), post->isLiked());
  dict.insert(QLatin1String(M::kPostFileCount), static_cast<qint64>(post->files.size()));
  dict.insert(QLatin1String(M::kPostReplyCount), post->replyCount.value_or(0));
  if (post->noteID) dict.insert(QLatin1String(M::kPostNoteID), *post->noteID);
  if (post->creatorID) dict.insert(QLatin1String(M::kPostUserID), *post->creatorID);
  dict.insert(QLatin1String(M::kPostFileData), QVariant::fromValue(post->files));
  dict.insert(QLatin1String(M::kPostCreatorDisplayName), post->displayName());
  dict.insert(QLatin1String(M::kPostRoomID), post->roomID);
  return dict;
}

}  // namespace

BVSinglePostTableViewObject::BVSinglePostTableViewObject(QObject* parent) : QObject(parent) {}

BVSinglePostTableViewObject::~BVSinglePostTableViewObject() {
  // The list is detached only if it still points here, so a source set later by someone else stays
  // in place.
  if (tableView_ && tableView_->source() == this) tableView_->setSource(nullptr);
  // Cells are shared pointers and may outlive this object if something else holds them, so their
  // way back is cut here.
  for (const auto& cell : std::as_const(cellsByReply_)) cell->delegate = nullptr;
  if (postCell_) postCell_->cellDelegate = nullptr;
}

void BVSinglePostTableViewObject::setTableView(BVSinglePostTableView* tableView) {
  tableView_ = tableView;
  if (!tableView) return;
  tableView->setSource(this);
  // Passing this object as the context ends the connection when it is destroyed.
  connect(tableView->verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this] { myBoundsChangeNotificationHandler(); });
}

void BVSinglePostTableViewObject::repaint() {
  if (tableView_) tableView_->viewport()->update();
}

void BVSinglePostTableViewObject::reloadData() {
  // Both configure steps come before the list's reload, which asks for row counts and heights that
  // depend on the new cells.
  configurePostCell();
  configureRows();
  if (tableView_) tableView_->reloadData();
}

void BVSinglePostTableViewObject::scrollToNewReply() {
  if (postReplys.isEmpty() || !tableView_) return;
  // Row 1 is the first entry of postReplys, since the card takes row 0.
  tableView_->scrollTo(tableView_->model()->index(1, 0));
}

void BVSinglePostTableViewObject::myBoundsChangeNotificationHandler() {
  if (!tableView_ || postReplys.isEmpty()) return;
  const QScrollBar* bar = tableView_->verticalScrollBar();
  // When the rows fit the viewport, value and maximum are both 0, which would pass the bottom test
  // below; this check keeps that case from being reported as reaching the end.
  if (bar->value() <= 0) return;
  if (bar->value() < bar->maximum()) return;
  if (delegate) delegate->postTableObject_tableScrollToBotton(false);
}

// ---- Configuring the rows ----

void BVSinglePostTableViewObject::configurePostCell() {
  if (!post) {
    // Without a post the card is dropped, and row 0 then has a height of 1 and paints nothing.
    postCell_.reset();
    return;
  }
  if (!postCell_) {
    postCell_ = std::make_shared<SocialPostTableCellView>();
    // The callbacks hold a QPointer rather than this object itself, so a card that is kept alive
    // elsewhere gets no repaint and an empty image once this object is gone. They are set once,
    // when the card is created, and remain for later posts.
    QPointer<BVSinglePostTableViewObject> weak(this);
    postCell_->repaint = [weak] {
      if (weak) weak->repaint();
    };
    postCell_->photoFor = [weak](int index, const QSize& size) {
      return weak ? weak->photoFor(index, size) : QImage();
    };
  }
  postCell_->removeBgViewPadding = true;
  postCell_->cellDelegate = this;
  postCell_->bShowAllPostContent = true;
  postCell_->setData(postDataDict(post));
}

QImage BVSinglePostTableViewObject::photoFor(int index, const QSize& size) {
  // The index refers to the card's own photo list, not to the post's files, and an index outside
  // it gives a null image.
  if (!postCell_ || index < 0 || index >= postCell_->photoFilesArray().size()) return QImage();
  QPointer<BVSinglePostTableViewObject> weak(this);
  return postfeed::FeedPictures::shared().picture(postCell_->photoFilesArray().at(index), size,
                                                  [weak](const QImage& image) {
                                                    // A picture that arrives later triggers a repaint; a
                                                    // null image brings nothing new to draw and is
                                                    // ignored.
                                                    if (weak && !image.isNull()) weak->repaint();
                                                  });
}

// Gives the width the comment texts are laid out for, leaving out a visible scroll bar and the
// spacing on both sides. With a list 500 wide, a bar of 12 and a spacing of 2, the result is 500 -
// 12 - 4 = 484. It is at least 1, and 600 while there is no list.
int BVSinglePostTableViewObject::commentWidth() const {
  if (!tableView_) return 600;
  int width = tableView_->width();
  if (tableView_->verticalScrollBar()->isVisible()) width -= tableView_->verticalScrollBar()->width();
  return std::max(1, width - 2 * tableView_->spacing());
}

void BVSinglePostTableViewObject::configureRows() {
  // replyCells_ and moreCells_ are built in step with postReplys: each entry appends one item to
  // both, with null in the list that does not apply. Index i in either list therefore belongs to
  // row i + 1, and the row lookups rely on this. A null reply gets null in both and becomes an
  // empty row of height 1.
  replyCells_.clear();
  moreCells_.clear();
  spaceCell_.bottomLabelHidden = !canComment;
  const QString me = LoginManager::instance().loginAccountName();
  // An empty account name must not count as a match, or a post with an empty creator name would
  // appear to be the user's own.
  const bool ownPost = post && !me.isEmpty() && post->creatorName == me;
  const int width = commentWidth();
  QHash<qint64, BVPostReplyTableCellViewPtr> kept;
  for (const Row& row : std::as_const(postReplys)) {
    if (const auto* more = std::get_if<posts::BVMoreReplyPtr>(&row)) {
      auto cell = std::make_shared<BVPostReplyMoreTableCellView>();
      cell->setIsSub(*more && (*more)->isSub);
      cell->delegate = this;
      moreCells_.append(cell);
      replyCells_.append(nullptr);
      continue;
    }
    const posts::PostReplyPtr reply = std::get<posts::PostReplyPtr>(row);
    moreCells_.append(nullptr);
    if (!reply) {
      replyCells_.append(nullptr);
      continue;
    }
    const qint64 id = reply->replyID.value_or(-1);
    // A cell from the previous round is looked up by reply ID, so a comment keeps its cell object
    // when rows are inserted above it. Cells for "more" rows are made anew each time.
    BVPostReplyTableCellViewPtr cell = cellsByReply_.value(id);
    if (!cell) {
      cell = std::make_shared<BVPostReplyTableCellView>();
      QPointer<BVSinglePostTableViewObject> weak(this);
      cell->repaint = [weak] {
        if (weak) weak->repaint();
      };
    }
    // A reused cell still carries the state of its last use, so it is reset before the settings
    // below are applied.
    cell->prepareForReuse();
    // A comment can be deleted by its writer, and also by the writer of the post, whoever wrote
    // the comment.
    cell->canDelete = (!me.isEmpty() && reply->creatorName == me) || ownPost;
    // The stored time is in milliseconds. Integer division drops the fraction, so 1999 becomes
    // second 1; an unset time gives an invalid QDateTime.
    const QDateTime time = reply->createTime ? QDateTime::fromSecsSinceEpoch(*reply->createTime / 1000) : QDateTime();
    cell->setIsSubReply(reply->isSubReply);
    cell->setReplying(referingReply && referingReply->replyID == reply->replyID);
    const QString text = reply->getMsg();
    cell->setupName(reply->displayName, text.isNull() ? QString() : text, time, reply->photoKey, reply->creatorName,
                    width, canReplyComment);
    cell->delegate = this;
    kept.insert(id, cell);
    replyCells_.append(cell);
  }
  // Cells whose reply is no longer listed lose their delegate, so one that is still held elsewhere
  // cannot call back for a row that is gone. This has to happen before cellsByReply_ is replaced,
  // as the old map is what names them.
  for (auto it = cellsByReply_.cbegin(); it != cellsByReply_.cend(); ++it)
    if (!kept.contains(it.key())) it.value()->delegate = nullptr;
  cellsByReply_ = kept;
}

// Maps a list row to its comment cell: row 3 reads index 2. The card's row 0, a row past the end
// and a "more" row all give null, so callers use the null result to tell the kinds of row apart.
BVPostReplyTableCellViewPtr BVSinglePostTableViewObject::replyCellForRow(int row) const {
  return row >= 1 && row - 1 < replyCells_.size() ? replyCells_.at(row - 1) : nullptr;
}

BVPostReplyMoreTableCellViewPtr BVSinglePostTableViewObject::moreCellForRow(int row) const {
  return row >= 1 && row - 1 < moreCells_.size() ? moreCells_.at(row - 1) : nullptr;
}

int BVSinglePostTableViewObject::rowForView(const void* cell) const {
  // A null pointer has to be refused here, because one of the two lists holds null for every entry
  // and row 1 would match at once.
  if (!cell) return -1;
  for (int i = 0; i < replyCells_.size(); ++i)
    if (replyCells_.at(i).get() == cell || moreCells_.at(i).get() == cell) return i + 1;
  return -1;
}

// ---- Source ----

int BVSinglePostTableViewObject::numberOfRows() {
  // Three entries give 4 rows with the card; no entries give 2, the card and the placeholder.
  return postReplys.isEmpty() ? 2 : static_cast<int>(postReplys.size()) + 1;
}

int BVSinglePostTableViewObject::heightOfRow(int row, int width) {
  if (row == 0) return postCell_ ? postCell_->heightForWidth(width) : 1;
  // The empty case is tested before the cell lookups, as the placeholder row has no entry in the
  // cell lists.
  if (postReplys.isEmpty()) return spaceCell_.heightForWidth(width);
  if (const auto cell = replyCellForRow(row)) return cell->heightForWidth(width);
  if (const auto more = moreCellForRow(row)) return more->heightForWidth(width);
  return 1;
}

QRect BVSinglePostTableViewObject::moreButtonRect(const QRect& rowRect) const {
  if (!postCell_) return QRect();
  const QRect card = postCell_->cardRect(rowRect);
  // QRect::right() is the last pixel inside the rect. For a card starting at 0 and 500 wide it is
  // 499, so the button's left edge lies at 483 minus the button side.
  return QRect(card.right() - 16 - kHeaderButtonSide, card.top() + 24, kHeaderButtonSide, kHeaderButtonSide);
}

QRect BVSinglePostTableViewObject::shareButtonRect(const QRect& rowRect) const {
  const QRect more = moreButtonRect(rowRect);
  // With the more button hidden, share moves into its place at the right end; otherwise it sits
  // one button side plus 12 pixels to the left. Painting, clicks and the cursor use this same
  // rect, so they stay in agreement.
  if (!postMoreButtonShown()) return more;
  return more.translated(-(kHeaderButtonSide + 12), 0);
}

void BVSinglePostTableViewObject::paintRow(QPainter* painter, int row, const QRect& rect) {
  if (row == 0) {
    if (!postCell_) return;
    postCell_->paint(painter, rect);
    // The card's header has no buttons of its own: share and more are laid over its right end.
    const QRect share = shareButtonRect(rect);
    // The card is painted first and this patch then clears the area under the buttons, with 4
    // pixels to spare on each side. When more is hidden the two rects are equal and the patch
    // covers the share button alone.
    painter->fillRect(share.united(moreButtonRect(rect)).adjusted(-4, -4, 4, 4), palette::windowBackground());
    painter->drawPixmap(share.topLeft(), StyleUtil::getPixmapByName(QLatin1String(t::kShareImage), kHeaderButtonSide));
    if (postMoreButtonShown())
      painter->drawPixmap(moreButtonRect(rect).topLeft(),
                          StyleUtil::getPixmapByName(QLatin1String(t::kMoreImage), kHeaderButtonSide));
    // QRect::bottom() is the last pixel line inside the row, so the separator does not spill into
    // the next one.
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), palette::separator());
    return;
  }
  if (postReplys.isEmpty()) {
    spaceCell_.paint(painter, rect);
    return;
  }
  if (const auto cell = replyCellForRow(row))
    cell->paint(painter, rect);
  else if (const auto more = moreCellForRow(row))
    more->paint(painter, rect);
}

void BVSinglePostTableViewObject::clickRow(int row, const QRect& rect, const QPoint& point) {
  if (row == 0) {
    if (!postCell_) return;
    // The buttons lie over the card, so they are tested before the card's own hit test. The more
    // button counts only while shown, since its rect is then the one share has moved into when
    // hidden.
    if (shareButtonRect(rect).contains(point)) return shareByCellView();
    if (postMoreButtonShown() && moreButtonRect(rect).contains(point)) return moreActionByCellView();
    int index = -1;
    QUrl link;
    const auto hit = postCell_->hitTest(rect, point, &index, &link);
    // A link is opened here because hitTest returns its address; other hits go to the card, which
    // gets the index of the item that was hit.
    if (hit == SocialPostTableCellView::Hit::Link) {
      links::openLink(link);
    } else if (hit != SocialPostTableCellView::Hit::None) {
      postCell_->click(hit, index);
    }
    return;
  }
  if (const auto more = moreCellForRow(row)) {
    // A click beside the button does nothing, but the row still returns here.
    if (more->buttonRect(rect).contains(point)) more->onMoreButton();
    return;
  }
  const auto cell = replyCellForRow(row);
  if (!cell) return;
  QUrl link;
  const auto hit = cell->hitTest(rect, point, &link);
  if (hit == BVPostReplyTableCellView::Hit::Reply)
    cell->onReplyButton();
  else if (hit == BVPostReplyTableCellView::Hit::Link)
    links::openLink(link);
  else
    cell->clearSelection();
}

void BVSinglePostTableViewObject::rightClickRow(int row, const QRect& rect, const QPoint& point) {
  // The card and the "more" rows have no comment cell, so a right click on them shows no menu.
  const auto cell = replyCellForRow(row);
  if (!cell) return;
  const auto hit = cell->hitTest(rect, point);
  const bool onText = hit == BVPostReplyTableCellView::Hit::Text || hit == BVPostReplyTableCellView::Hit::Link;
  const QList<MenuItem> items = cell->menuItems(onText);
  if (!items.isEmpty()) popUp(items);
}

bool BVSinglePostTableViewObject::actsAt(int row, const QRect& rect, const QPoint& point) {
  if (row == 0) {
    if (!postCell_) return false;
    if (shareButtonRect(rect).contains(point) || (postMoreButtonShown() && moreButtonRect(rect).contains(point)))
      return true;
    const auto hit = postCell_->hitTest(rect, point);
    // Text is a hit but does nothing when clicked, so it keeps the arrow cursor.
    return hit != SocialPostTableCellView::Hit::None && hit != SocialPostTableCellView::Hit::Text;
  }
  if (const auto more = moreCellForRow(row)) return more->buttonRect(rect).contains(point);
  const auto cell = replyCellForRow(row);
  if (!cell) return false;
  const auto hit = cell->hitTest(rect, point);
  return hit == BVPostReplyTableCellView::Hit::Reply || hit == BVPostReplyTableCellView::Hit::Link;
}

// Starts a text selection if the press falls on a comment's text, and answers whether it did.
// Selections in all comment rows are cleared first, so at most the row pressed last has one, and a
// press on the card clears them as well.
bool BVSinglePostTableViewObject::pressRow(int row, const QRect& rect, const QPoint& point) {
  for (const auto& cell : std::as_const(replyCells_))
    if (cell) cell->clearSelection();
  selectingRow_ = -1;
  const auto cell = replyCellForRow(row);
  if (!cell || cell->hitTest(rect, point) != BVPostReplyTableCellView::Hit::Text) return false;
  selectingRow_ = row;
  // The anchor stays fixed for the whole gesture; dragRow replaces only the other end, so dragging
  // back past the anchor works from the same position.
  selectionAnchor_ = cell->textPositionAt(rect, point);
  return true;
}

void BVSinglePostTableViewObject::dragRow(int row, const QRect& rect, const QPoint& point) {
  // A drag for a row other than the one where the selection began is ignored, because the anchor
  // is a position in that row's text.
  if (row != selectingRow_) return;
  if (const auto cell = replyCellForRow(row)) cell->setSelection(selectionAnchor_, cell->textPositionAt(rect, point));
}

// ---- Menus ----

QList<BVSinglePostTableViewObject::MenuItem> BVSinglePostTableViewObject::postMenuItems() {
  // The actions run after this method has returned, when an item is picked, so they check both
  // this object and its delegate at that moment. With neither editing nor deleting allowed the
  // list is empty and moreActionByCellView opens no menu.
  QList<MenuItem> items;
  QPointer<BVSinglePostTableViewObject> weak(this);
  if (canEdit) {
    items.append({QLatin1String(t::kEditKey), [weak] {
                    if (weak && weak->delegate) weak->delegate->postTableObject_tapEditPost();
                  }});
  }
  if (canDelete) {
    items.append({QLatin1String(t::kDeleteKey), [weak] {
                    if (weak && weak->delegate) weak->delegate->postTableObject_tapDeletePost();
                  }});
  }
  return items;
}

void BVSinglePostTableViewObject::popUp(const QList<MenuItem>& items) {
  // A menu that is still open is closed before the new one replaces it in shownMenu_.
  if (shownMenu_) shownMenu_->close();
  auto* menu = new QMenu(tableView_);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const MenuItem& item : items) {
    QAction* action = menu->addAction(foundation::localized(item.titleKey));
    // The action is copied into the connection because the caller's item list is gone by the time
    // an entry is chosen: popup() returns at once, without waiting for a choice.
    const auto run = item.action;
    connect(action, &QAction::triggered, this, [run] { run(); });
  }
  shownMenu_ = menu;
  menu->popup(QCursor::pos());
}

// ---- The card's actions ----

void BVSinglePostTableViewObject::reviewLike(SocialPostTableCellView&) {
  if (delegate) delegate->postTableObject_tapLikeCount();
}

void BVSinglePostTableViewObject::likeByCellView(SocialPostTableCellView&, bool isLiked) {
  // The post is needed for its note ID, so a like without a post is dropped.
  if (delegate && post) delegate->postTableObject_LikeOrUnlikeByNoteID(post->noteID, isLiked);
}

void BVSinglePostTableViewObject::tableCell_OpenPhotosFromArray(const QList<posts::PostFilePtr>& photos, int index,
                                                                SocialPostTableCellView&) {
  if (delegate) delegate->postTableObject_openPhotoBrowser(photos, index);
}

void BVSinglePostTableViewObject::tableCell_openFilesFromFile(const posts::PostFilePtr& file,
                                                              SocialPostTableCellView&) {
  if (delegate) delegate->postTableObject_openPostFile(file);
}

void BVSinglePostTableViewObject::tableCell_TapMoreFileListbyCell(SocialPostTableCellView&) {
  if (delegate) delegate->postTableObject_tapMoreFileList();
}

void BVSinglePostTableViewObject::updateCellLayoutByCell(SocialPostTableCellView&) {
  // This reloads the list rather than calling this object's reloadData: the heights are asked for
  // again, but the card is not filled anew from the post.
  if (tableView_) tableView_->reloadData();
}

void BVSinglePostTableViewObject::shareByCellView() {
  if (delegate && post) delegate->postTableObject_tapShare(post);
}

void BVSinglePostTableViewObject::moreActionByCellView() {
  const QList<MenuItem> items = postMenuItems();
  if (!items.isEmpty()) popUp(items);
}

// ---- The comment rows' actions ----

void BVSinglePostTableViewObject::replyCell_tapReply(BVPostReplyTableCellView& cell) {
  // The cell does not know its reply, so the entry is found through its row. The index is checked
  // against postReplys as it is now, since the cells date from the last configureRows.
  const int row = rowForView(&cell);
  if (row < 1 || postReplys.isEmpty() || row - 1 >= postReplys.size()) return;
  if (const auto* reply = std::get_if<posts::PostReplyPtr>(&postReplys.at(row - 1)); reply && delegate)
    delegate->postTableObject_tapCommentReply(*reply);
}

void BVSinglePostTableViewObject::replyCell_deleteReply(BVPostReplyTableCellView& cell) {
  const int row = rowForView(&cell);
  if (row < 1 || postReplys.isEmpty() || row - 1 >= postReplys.size()) return;
  // get_if gives null if the entry at this place is a "more" row, and nothing is sent then.
  if (const auto* reply = std::get_if<posts::PostReplyPtr>(&postReplys.at(row - 1)); reply && delegate)
    delegate->postTableObject_tapDeleteReply(*reply);
}

void BVSinglePostTableViewObject::postReplyMoreCell_tapFullButton(BVPostReplyMoreTableCellView& cell) {
  const int row = rowForView(&cell);
  if (row < 1 || postReplys.isEmpty() || row - 1 >= postReplys.size()) return;
  // The entry itself is passed on, so the delegate can tell which "more" row was tapped.
  if (const auto* more = std::get_if<posts::BVMoreReplyPtr>(&postReplys.at(row - 1)); more && delegate)
    delegate->postTableObject_tapMoreReply(*more);
}
