#pragma once
// The small window listing the people who liked a post. The post windows open it through
// showPostLikeList(), which hands it the post and their usage type. The list pages through the
// likes as the user scrolls to its end; choosing a person opens that person's contact card (not
// for the own account). Load failures are silent: the list keeps what it had. GUI thread only.
#include <QList>
#include <QPointer>

#include "core/posts/Post.h"
#include "core/rooms/Contact.h"
#include "ui/foundation/Palette.h"
#include "ui/posts/PostBaseViewController.h"

namespace posts {
class BVSinglePostModel;
}
class BVPostLikeTableView;

class BVPostLikeViewController : public PostBaseViewController {
  Q_OBJECT

 public:
  static inline const QString kBackgroundColor = QStringLiteral(DNMR_HEX_WINDOW_BACKGROUND);
  static constexpr int kRowHeight = 64;
  // The add-contact reason of the card by the opener's usage (feed, one-to-one, group); other
  // usages leave the card's default.
  static constexpr qint64 kReasonFeed = 10;
  static constexpr qint64 kReasonContactPost = 8;
  static constexpr qint64 kReasonGroupPost = 5;
  static constexpr qint64 kReasonDefault = 0;

  explicit BVPostLikeViewController(QWidget* parent = nullptr);
  ~BVPostLikeViewController() override;

  posts::PostPtr post() const { return post_; }
  // Shows the likes of that post: the list empties at once and fills when the model delivers.
  void setPost(const posts::PostPtr& post);
  void reloadData();
  // Opens the person's card (reused while open); nothing for none or the own account.
  void showContactInfo(const ContactPtr& contact);
  // The card's reason for this window's usage type.
  qint64 contactCardReason() const;

  // Null before the first delivery.
  const std::optional<QList<ContactPtr>>& likeUsers() const { return likeUsers_; }
  BVPostLikeTableView* tableView() const { return tableView_; }
  posts::BVSinglePostModel* model() const { return model_; }
  // The contact card window, while open.
  CustomTittleWindowController* editContactWindowController() const;

  QSize sizeHint() const override;

 private:
  void viewDidLoad();
  // The list scrolled: the next page when its end is shown and it is scrolled.
  void clipViewBoundsDidChange();

  posts::PostPtr post_;
  std::optional<QList<ContactPtr>> likeUsers_;
  BVPostLikeTableView* tableView_ = nullptr;
  posts::BVSinglePostModel* model_ = nullptr;
};
