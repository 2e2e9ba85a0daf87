#pragma once
// The list the album window's uploader filter is picked from: "All items", then one row per
// member who added items to the album with how many of its files each added. Choosing a row
// reports the uploader's user id (0 for all) and moves the check mark there. The album window
// keeps this list between showings, so the choice survives; it shows it in a modal window.
//
// Rows are painted in a painted list (no widget per row), 64 high. GUI thread only.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/posts/Post.h"
#include "core/rooms/Contact.h"
#include "ui/album/AlbumAvatars.h"

class QLabel;
class PostListTableView;

class AlbumUploadUserListViewController : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 64;
  static constexpr int kAvatarSide = 40;

  explicit AlbumUploadUserListViewController(QWidget* parent = nullptr);
  ~AlbumUploadUserListViewController() override;

  QSize sizeHint() const override { return {360, 420}; }

  // AlbumUploadUserViewControllerDelegate: the uploader's user id, or 0 for all items.
  std::function<void(qint64 userId)> onFilterUploadUserWithUserId;
  // The album whose files are counted.
  posts::PostPtr post;
  // The uploaders in the album's order; nullopt: not set (no rows at all). Setting them titles
  // the list anew.
  void setUploadUsers(std::optional<QList<ContactPtr>> users);
  const std::optional<QList<ContactPtr>>& uploadUsers() const { return uploadUsers_; }
  // The row with the check mark; -1 for none.
  int currentSelectIndex = 0;

  void viewDidLoad();
  void reloadData();

  // --- Rows, as painted ---
  int numberOfRows() const;
  // "All items", or the display name followed by "(<files>)".
  QString rowText(int row) const;
  QString checkImageName(int row) const;
  // The initial drawn over the avatar; null when the row shows a photo or the "all" icon.
  QString rowInitial(int row) const;

  // The user chose a row (-1: the selection left every row): the mark moves there and the choice
  // is reported.
  void tableViewSelectionDidChange(int row);

  QLabel* titleLabel() const { return titleLabel_; }
  PostListTableView* tableView() const { return tableView_; }

 private:
  void paintRow(QPainter* painter, const QRect& rect, int row, bool hovered);
  void updateTitle();

  std::optional<QList<ContactPtr>> uploadUsers_;
  bool loaded_ = false;
  QLabel* titleLabel_ = nullptr;
  PostListTableView* tableView_ = nullptr;
  albumavatars::Avatars avatars_;
};
