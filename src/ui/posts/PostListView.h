#pragma once
// The column of a chat room's posts and albums beside the conversation: a title bar (kind picker
// arrow, add button), the painted cards newest first with the room's pending uploads on top, and
// an empty-state message. The chat window fills it with the first page (`setPostList`); the list
// itself pages older posts in as the user scrolls to the end, deletes posts, and empties itself
// when posts change ("D_NOTIFICATION_POST_CREATE_OR_UPDATE"), after which the chat window refills it.
//
// Files: PostListView.cpp (set-up, rows, kind picker), PostListViewPaging.cpp (paging, merging,
// creator contacts, admin rights), PostListViewActions.cpp (context menu, delete, confirmation).
//
// GUI thread only. Page and delete replies, the creator lookups and the admin test run off it and
// report back while the list lives.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "core/filetransfer/CreatingNote.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupInfo.h"
#include "core/posts/Post.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "ui/posts/PostItemUploadingCellView.h"

class QLabel;
class QMenu;
class CursorButton;
class PostListTableView;
class PostListItemCellView;
class PostOptionCellView;

class PostListView : public QWidget, public PostItemUplaodingCellViewDelegate {
  Q_OBJECT

 public:
  // One row: a pending upload or a post.
  using Row = std::variant<filetransfer::CreatingNotePtr, posts::PostPtr>;
  using RoomInfo = std::variant<std::monostate, ChatRoomPtr, GroupInfoPtr>;

  // Usage types the chat windows set.
  static constexpr qint32 kUsageContactPost = 1;
  static constexpr qint32 kUsageGroupPost = 2;
  // A page of the service is this long; a shorter one is the last.
  static constexpr int kPageSize = 20;
  static constexpr int kContactCacheLimit = 100;
  // The kinds shown ("queryType").
  static inline const QString kQueryAll = QStringLiteral("all");
  static inline const QString kQueryPost = QStringLiteral("post");
  static inline const QString kQueryAlbum = QStringLiteral("album");

  explicit PostListView(QWidget* parent = nullptr);
  ~PostListView() override;

  // --- Set by the chat window ---
  RoomInfo roomInfo;
  // 1 in a one-to-one room, 2 in a group room.
  qint32 usageType = kUsageContactPost;
  // The peer in a one-to-one room.
  ContactPtr contact;
  bool disableAddButton() const { return disableAddButton_; }
  // Also hides or shows the add button.
  void setDisableAddButton(bool disabled);
  // The whole list: pending notes first, then posts newest first. Resets paging.
  void setPostList(const QList<Row>& list);
  // The rows the chat window fills with: the notes in their order, then the posts by
  // "createTime", newest first.
  static QList<Row> rowsWith(const QList<filetransfer::CreatingNotePtr>& notes, QList<posts::PostPtr> posts);

  // --- What the list shows ---
  const QList<Row>& postList() const { return postList_; }
  // "all" (start), "post" or "album"; the chat window reads it for its own first page.
  const QString& queryType() const { return queryType_; }
  bool haveMorePost() const { return haveMorePost_; }
  bool loadingMore() const { return loadingMore_; }
  bool optionMode() const { return optionMode_; }
  const QStringList& optionList() const { return optionList_; }

  // The room id text: a group's id, or the two user ids of a one-to-one room, smaller first;
  // null when an id is missing.
  QString createRoomIDString() const;

  // --- Paging (PostListViewPaging.cpp) ---
  // Asks for the page after the smallest listed note id; nothing while a page runs.
  void loadMoreData();
  // The smallest note id of the listed posts (pending rows skipped); none for no post.
  std::optional<qint64> getMinNoteIDFromPostList() const;
  // The list with the new posts not yet listed, posts newest first after the pending rows.
  QList<Row> mergePostList(const QList<posts::PostPtr>& posts) const;
  // The author's contact when known; else null, and it is looked up off the GUI thread (the
  // row repaints when it arrives). The own account is made from the sign-in.
  ContactPtr getContact(const QString& accountName, std::optional<qint64> creatorID);
  // Whether the user is admin, creator or owner of the post's group; known once read off the GUI
  // thread (until then, and for feed and one-to-one rooms, false).
  bool isAdmin(const posts::PostPtr& post);

  // --- Actions (PostListViewActions.cpp) ---
  // The context menu of the row at a point of the table's viewport, or null when the row offers
  // nothing the user may do. The caller owns the menu.
  QMenu* contextMenuForRow(int row);
  void onPostEditMenuItem(const posts::PostPtr& post);
  void onPostDeleteMenuItem(const posts::PostPtr& post);
  void onAlbumSelectMenuItem(const posts::PostPtr& post);
  // Sends the delete the user may make (own post; another's only as the group's admin).
  void doDeletePost(const posts::PostPtr& post);
  // The confirmation: index 0 is Delete (delete style) or Yes. Nothing while one shows.
  void showConfirm(const QString& message, bool isDeleteType, std::function<void(int index)> callback);

  // --- Clicks ---
  void onBackButton();
  void onAddButton();
  void didClickPostListItemCellView(int row);
  void didSelectOptionCellViewWithCell(int row);
  // A pending row's cancel: the note is the chat window's to delete.
  void cancelUploadWithCellView(PostItemUploadingCellView& cell) override;
  // The row of a listed pending note (made when the list is filled).
  PostItemUploadingCellViewPtr uploadingCell(const filetransfer::CreatingNotePtr& note) const;

  // Children, for the chat window's layout and for tests.
  PostListTableView* tableView() const { return tableView_; }
  QLabel* titleLabel() const { return label_; }
  CursorButton* backButton() const { return backButton_; }
  CursorButton* addButton() const { return addButton_; }
  QWidget* noPostContentView() const { return noPostContentView_; }
  QLabel* noPostLabel2() const { return noPostLabel2_; }
  // The confirmation window while it shows.
  QWidget* alertWindowController() const { return alertWindowController_; }

  // Tests: the kind picker's switch (on only with albums in the staging deployment).
  void setKindPickerEnabledForTesting(bool on);

  // Interface-text keys.
  static inline const QString kAllKey = QStringLiteral("All");
  static inline const QString kPostKey = QStringLiteral("Post");
  static inline const QString kAlbumKey = QStringLiteral("Album");
  static inline const QString kNoContentKey = QStringLiteral("No content created yet");
  static inline const QString kShareMomentsKey =
      QStringLiteral("Share all those precious moments of your life with your loved ones!");
  static inline const QString kAddPostHintKey = QStringLiteral("Tap on top right “ + ” to add a post.");
  static inline const QString kAddAlbumHintKey = QStringLiteral("Tap on top right “ + ” to add a album.");
  static inline const QString kEditKey = QStringLiteral("btn_edit");
  static inline const QString& kDeleteKey = foundation::textkey::kDelete;
  static inline const QString kDeleteAlbumKey = QStringLiteral("Deleted album");
  static inline const QString kDeleteAlbumConfirmKey =
      QStringLiteral("Once you delete the album, it cannot be recovered. Do you want to delete this?");
  static inline const QString kDeletePostConfirmKey =
      QStringLiteral("When deleting a post will also delete the comments. Do you want to continue it?");
  static inline const QString& kNoPermissionKey = foundation::textkey::kNoPermission;

 Q_SIGNALS:
  // The delegate's operations (the chat window answers them).
  void postListViewBackButtonDidClick(PostListView* list);
  void postListViewAddButtonDidClick(PostListView* list);
  void postListViewDidClickPostCell(const posts::PostPtr& post);
  void postListViewDidClickEditPost(const posts::PostPtr& post);
  void postListViewDidClickChooseAlbum(const posts::PostPtr& post);
  void postListViewDidChangeType(const QString& type);
  void postListViewDidClickCreatingNoteCell(qint64 localNoteID);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setupUi();
  void reloadPostList();
  void reloadTable();
  void scrolled();
  void updateEmptyState();
  int rowCount() const;
  // The card of a post row, filled; made once per post and kept while the post is listed.
  std::shared_ptr<PostListItemCellView> cellForPost(const posts::PostPtr& post);
  std::shared_ptr<PostOptionCellView> optionCell(int row);
  void repaintPostsOf(const QString& accountName);
  // Reads the user's rights in the room's group off the GUI thread; `again` reads a known room anew.
  void readAdminRights(const QString& roomID, bool again = false);
  bool kindPickerEnabled() const;
  void animateUploads();
  static void showAlert(const QString& text);

  QList<Row> postList_;
  QString queryType_ = kQueryAll;
  QStringList optionList_;
  bool optionMode_ = false;
  bool haveMorePost_ = false;
  bool loadingMore_ = false;
  bool disableAddButton_ = false;
  bool kindPickerForced_ = false;
  // Creator account name to contact (at most kContactCacheLimit); names being looked up.
  QHash<QString, ContactPtr> contactCache_;
  QList<QString> contactOrder_;
  QSet<QString> contactLookups_;
  // Group room id to the user's admin rights, once read.
  QHash<QString, bool> adminByRoom_;
  QSet<QString> adminReads_;
  // The cards, by post record.
  QHash<const posts::Post*, std::shared_ptr<PostListItemCellView>> cells_;
  QList<std::shared_ptr<PostOptionCellView>> optionCells_;
  // The rows of the listed pending notes, by note record; each follows its upload itself.
  QHash<const filetransfer::CreatingNote*, PostItemUploadingCellViewPtr> uploadCells_;
  // The frame clock runs while a pending row's animated mark was painted since the last tick.
  int frameClockId_ = 0;
  QList<QRect> animatedRects_;
  // A page request's generation: a reply of a list since reset is dropped.
  quint64 listGeneration_ = 0;
  std::vector<quint64> observers_;

  QWidget* topContentView_ = nullptr;
  QLabel* label_ = nullptr;
  CursorButton* backButton_ = nullptr;
  CursorButton* addButton_ = nullptr;
  PostListTableView* tableView_ = nullptr;
  QWidget* noPostContentView_ = nullptr;
  QLabel* noPostImageView_ = nullptr;
  QLabel* noPostLabel1_ = nullptr;
  QLabel* noPostLabel2_ = nullptr;
  QWidget* leftLineView_ = nullptr;
  QWidget* topLineView_ = nullptr;
  QPointer<QWidget> alertWindowController_;
};
