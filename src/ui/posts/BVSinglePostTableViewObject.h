#pragma once
// The rows of the single post window's list: the post's card in its full-content form first
// (with its more and share buttons laid over the card's header), then the comment rows the single
// post model builds (comments, sub-replies, view-more rows), or a placeholder while there are no
// comments. It configures each row's painted cell, offers the post's edit and delete menu and
// the comments' copy and delete menus, asks for more comments when the list is scrolled to its
// bottom, and forwards every action to its delegate, the window. It holds no data beyond what
// the window gives it. GUI thread only.
#include <QHash>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "core/postmodels/BVSinglePostModel.h"
#include "ui/posts/BVPostReplyMoreTableCellView.h"
#include "ui/posts/BVPostReplyTableCellView.h"
#include "ui/posts/BVSinglePostTableView.h"
#include "ui/posts/PostTableCellView.h"

// What the rows report to the window; each defaults to nothing.
class BVSinglePostTableViewObjectDelegate {
 public:
  virtual ~BVSinglePostTableViewObjectDelegate() = default;
  virtual void postTableObject_LikeOrUnlikeByNoteID(std::optional<qint64> noteID, bool isLiked) {
    (void)noteID, (void)isLiked;
  }
  virtual void postTableObject_openPostFile(const posts::PostFilePtr& file) { (void)file; }
  virtual void postTableObject_tapMoreFileList() {}
  virtual void postTableObject_openPhotoBrowser(const QList<posts::PostFilePtr>& photos, int index) {
    (void)photos, (void)index;
  }
  virtual void postTableObject_tapShare(const posts::PostPtr& post) { (void)post; }
  virtual void postTableObject_tapLikeCount() {}
  virtual void postTableObject_tapCommentReply(const posts::PostReplyPtr& reply) { (void)reply; }
  virtual void postTableObject_tapDeleteReply(const posts::PostReplyPtr& reply) { (void)reply; }
  virtual void postTableObject_tapMoreReply(const posts::BVMoreReplyPtr& more) { (void)more; }
  virtual void postTableObject_tableScrollToBotton(bool flag) { (void)flag; }
  virtual void postTableObject_tapDeletePost() {}
  virtual void postTableObject_tapEditPost() {}
};

class BVSinglePostTableViewObject : public QObject,
                                    public BVSinglePostTableView::Source,
                                    public SocialPostTableCellDelegate,
                                    public BVPostReplyTableCellViewDelegate,
                                    public BVPostReplyMoreTableCellViewCellDelegate {
  Q_OBJECT

 public:
  using Row = posts::BVSinglePostModel::Row;
  // One item of a menu: its title key and what it does.
  using MenuItem = BVPostReplyTableCellView::MenuItem;
  static constexpr int kHeaderButtonSide = 24;

  explicit BVSinglePostTableViewObject(QObject* parent = nullptr);
  ~BVSinglePostTableViewObject() override;

  // Set by the window (see the header comment of the window for when).
  BVSinglePostTableViewObjectDelegate* delegate = nullptr;
  posts::PostPtr post;
  QList<Row> postReplys;
  posts::PostReplyPtr referingReply;
  bool canEdit = false;
  bool canDelete = false;
  bool canComment = false;
  bool canReplyComment = false;

  // Keeps the list, becomes its source and watches its scrolling.
  void setTableView(BVSinglePostTableView* tableView);
  BVSinglePostTableView* tableView() const { return tableView_; }
  // Refills the cells from the values and lays the list out anew.
  void reloadData();
  // Shows the first comment row, when there is one.
  void scrollToNewReply();
  // Bounds changes of the list: asks for more at the bottom.
  void myBoundsChangeNotificationHandler();

  // The post's menu: edit (when allowed), then delete (when allowed).
  QList<MenuItem> postMenuItems();
  // The menu that a right click or the more button opened last (null when closed).
  QMenu* shownMenu() const { return shownMenu_; }

  // --- BVSinglePostTableView::Source ---
  int numberOfRows() override;
  int heightOfRow(int row, int width) override;
  void paintRow(QPainter* painter, int row, const QRect& rect) override;
  void clickRow(int row, const QRect& rect, const QPoint& point) override;
  void rightClickRow(int row, const QRect& rect, const QPoint& point) override;
  bool actsAt(int row, const QRect& rect, const QPoint& point) override;
  bool pressRow(int row, const QRect& rect, const QPoint& point) override;
  void dragRow(int row, const QRect& rect, const QPoint& point) override;

  // --- SocialPostTableCellDelegate ---
  void reviewLike(SocialPostTableCellView& cell) override;
  void likeByCellView(SocialPostTableCellView& cell, bool isLiked) override;
  void tableCell_OpenPhotosFromArray(const QList<posts::PostFilePtr>& photos, int index,
                                     SocialPostTableCellView& cell) override;
  void tableCell_openFilesFromFile(const posts::PostFilePtr& file, SocialPostTableCellView& cell) override;
  void tableCell_TapMoreFileListbyCell(SocialPostTableCellView& cell) override;
  void updateCellLayoutByCell(SocialPostTableCellView& cell) override;
  // The header's buttons laid over the card.
  void shareByCellView();
  void moreActionByCellView();

  // --- The comment rows ---
  void replyCell_tapReply(BVPostReplyTableCellView& cell) override;
  void replyCell_deleteReply(BVPostReplyTableCellView& cell) override;
  void postReplyMoreCell_tapFullButton(BVPostReplyMoreTableCellView& cell) override;

  // The cells, for the list and tests (null when the row holds another kind).
  SocialPostTableCellViewPtr postCell() const { return postCell_; }
  BVPostReplyTableCellViewPtr replyCellForRow(int row) const;
  BVPostReplyMoreTableCellViewPtr moreCellForRow(int row) const;
  const BVPostReplySpaceCellView& spaceCell() const { return spaceCell_; }
  // The row of a cell (-1 when it shows no row).
  int rowForView(const void* cell) const;
  // Whether the more and share buttons show on the card.
  bool postMoreButtonShown() const { return canEdit || canDelete; }
  // The header's buttons in row coordinates.
  QRect moreButtonRect(const QRect& rowRect) const;
  QRect shareButtonRect(const QRect& rowRect) const;

 private:
  void configurePostCell();
  void configureRows();
  int commentWidth() const;
  void popUp(const QList<MenuItem>& items);
  QImage photoFor(int index, const QSize& size);
  void repaint();

  QPointer<BVSinglePostTableView> tableView_;
  SocialPostTableCellViewPtr postCell_;
  // One cell per comment row, in row order (null where the row is a more row).
  QList<BVPostReplyTableCellViewPtr> replyCells_;
  QList<BVPostReplyMoreTableCellViewPtr> moreCells_;
  // Cells kept per reply id across reloads, so late avatars land and heights stay measured.
  QHash<qint64, BVPostReplyTableCellViewPtr> cellsByReply_;
  BVPostReplySpaceCellView spaceCell_;
  int selectingRow_ = -1;
  int selectionAnchor_ = 0;
  QPointer<QMenu> shownMenu_;
};
