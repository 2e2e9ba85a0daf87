#pragma once
// The content of the "Moment" window, a post window: the friends' feed, the user's own posts or one person's
// posts as a painted list of post cards, paged in at the bottom, kept in step with
// "PostViewReloadTable", and the cards' actions handed to the right windows. The list lives only
// while the window is shown; each appearance loads afresh. GUI thread only; answers hold the
// window weakly.
#include <QImage>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/posts/SocialPostModel.h"
#include "platform/NotificationCenter.h"
#include "ui/posts/PostBaseViewController.h"
#include "ui/posts/PostTableCellView.h"

class QLabel;
class QPushButton;
class QTimer;
class PostFeedTableView;

class BVPostViewController : public PostBaseViewController, public SocialPostTableCellDelegate {
  Q_OBJECT

 public:
  explicit BVPostViewController(QWidget* parent = nullptr);
  ~BVPostViewController() override;

  // Set by the opener before the window is shown: a person's user id, or none for the feed.
  std::optional<qint64> targetID;

  void loadData();
  void loadPersonalData(qint64 cursor, std::optional<qint64> target);
  void backAction();
  void reviewPersonalPost();
  void createPost();
  void updateTable(const QVariantMap& userInfo);
  // The service tells no one of a friend's new post (its activity notices are off in this
  // edition): while the window is shown its list's first page is asked again every
  // `kNewPostCheckMs` and whenever the window is activated, and the posts newer than those
  // shown go on top.
  static constexpr int kNewPostCheckMs = 15000;
  void checkNewPosts();
  void setNewPostCheckInterval(int milliseconds);
  void myBoundsChangeNotificationHandler();
  int numberOfRowsInTableView() const { return static_cast<int>(postModel->allPostList.size()); }

  // SocialPostTableCellDelegate
  void likeByCellView(SocialPostTableCellView& cell) override;
  void updateCellLayoutByCell(SocialPostTableCellView& cell) override;
  void reviewLike(SocialPostTableCellView& cell) override;
  void reviewComment(SocialPostTableCellView& cell) override;
  void commentByCellView(SocialPostTableCellView& cell) override;
  void reviewPersonalAllPost(SocialPostTableCellView& cell) override;
  void tableCell_openFilesFromFile(const posts::PostFilePtr& file, SocialPostTableCellView& cell) override;
  void tableCell_TapMoreFileListbyCell(SocialPostTableCellView& cell) override;
  void tableCell_OpenPhotosFromArray(const QList<posts::PostFilePtr>& photos, int index,
                                     SocialPostTableCellView& cell) override;

  // For the wiring and tests.
  SocialPostModel* model() const { return postModel; }
  PostFeedTableView* tableView() const { return tableView_; }
  SocialPostTableCellViewPtr cellForRow(int row);
  bool isLoading() const { return isLoading_; }
  int totalCount() const { return totalCount_; }
  bool isPersonalList() const;
  bool emptyViewShown() const;
  QString emptyText() const;
  QString friendName() const;
  bool ownPostsBarShown() const;
  // Runs the appearing steps (also run by showing the window).
  void viewWillAppear();
  // Taken off screen: the base closes its pop-ups; the list is emptied and the notices stop.
  void viewDidDisappear() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void setupUi();
  void showList(bool hasPosts);
  void reloadRow(int row);
  int rowOf(const SocialPostTableCellView& cell) const;
  posts::PostPtr postOf(const SocialPostTableCellView& cell) const;
  void resetList();
  void showPersonalBar(bool ownPosts, const QString& name);
  QImage photoFor(const SocialPostTableCellView& cell, int index, const QSize& size);

  SocialPostModel* postModel = nullptr;
  int totalCount_ = 0;
  bool isLoading_ = false;
  QHash<qint64, SocialPostTableCellViewPtr> cards_;
  QSet<qint64> bound_;
  platform::NotificationCenter::ObserverToken reloadObserver_ = 0;
  bool observing_ = false;
  QTimer* newPostTimer_ = nullptr;
  bool checkingNewPosts_ = false;
  // Grows with every emptied list, so that an answer for a list no longer shown is dropped.
  int listGeneration_ = 0;

  QWidget* createPostBGView = nullptr;
  QLabel* avatarImageView = nullptr;
  QLabel* createPostLabel = nullptr;
  QWidget* reviewPersonalActionView = nullptr;
  QWidget* createPersonalPostView = nullptr;
  QLabel* createPersonalPostLabel = nullptr;
  QLabel* friendNameLabel = nullptr;
  QWidget* emptyContentView = nullptr;
  QLabel* emptyLabel = nullptr;
  PostFeedTableView* tableView_ = nullptr;
};
