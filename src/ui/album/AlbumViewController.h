#pragma once
// The album window's content: the album's name, its uploaders, age and number of items, and a
// grid of its photos and videos, four to a row. A tile opens the gallery at its item; select
// mode saves, forwards or deletes several items; the album menu edits the album (the opener's
// editor), enters select mode or deletes the album; the uploader strip filters the grid by
// uploader; the gallery makes an item the album's cover.
//
// One list, `shownFiles()`, gives both the grid's count and its cells, and the gallery's items.
// Only what the user may do is offered: editing their own album; deleting the album or its items
// when it is their own or they are an admin, creator or owner of its group (the room post list's
// rule). A cover change and a deletion change the album here only once the service accepted them;
// a refusal is told and nothing changes.
//
// Files of this class:
//   AlbumViewController.cpp         building, the view model, header, select mode, filter, keys
//   AlbumViewControllerGrid.cpp     the grid: rows of tiles, pictures, clicks, selection, gallery
//   AlbumViewControllerActions.cpp  menus and rights, cover, deleting, forwarding, saving
//
// GUI thread only. The album is fetched, the rights read and pictures decoded off it; answers
// come back while the window lives.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/posts/Post.h"
#include "ui/album/AlbumItemCollectionViewCell.h"
#include "ui/album/AlbumUploadUserListViewController.h"
#include "ui/posts/PostBaseViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

class AlbumItemCollectionViewCell;
class AlbumUploaderStrip;
class AlbumViewModel;
class CursorButton;
class QLabel;
class QMenu;
class QPushButton;
class PostListTableView;
class BVStyleButton;
namespace posts {
class BVPostEditModel;
class BVSinglePostModel;
}  // namespace posts

class AlbumViewController : public PostBaseViewController {
  Q_OBJECT

 public:
  static constexpr int kColumns = 4;
  static constexpr int kGridMargin = 16;
  static constexpr int kTileGap = 8;
  static constexpr int kBarHeight = 52;

  explicit AlbumViewController(QWidget* parent = nullptr);
  ~AlbumViewController() override;

  QSize sizeHint() const override { return {600, 640}; }

  // Set by the opener before viewDidLoad.
  posts::PostPtr note;
  // AlbumViewControllerDelegate: edit the album (the opener's post editor).
  std::function<void(const posts::PostPtr& album)> goToEditPostWithPost;

  // Builds the header and grid, asks for the album, observes album updates and Esc.
  void viewDidLoad();

  bool selectMode() const { return selectMode_; }
  // Setting it applies it: leaving clears the selection; the bars follow; the grid reloads.
  void setSelectMode(bool on);

  // --- Grid (AlbumViewControllerGrid.cpp) ---
  // The files the grid shows: the uploader filter's when one is set, else the album's.
  const QList<posts::PostFilePtr>& shownFiles() const;
  int numberOfItems() const { return static_cast<int>(shownFiles().size()); }
  // The file of item i; null past the end.
  posts::PostFilePtr fileAt(int index) const;
  // The tile of item i (made on first use); null past the end or for a file that is neither a
  // picture nor a video.
  AlbumItemCollectionViewCell* tileAt(int index);
  // The side of a tile at the grid's current width: four to a row.
  int tileSide() const;
  // The item at a point of the grid's viewport; -1 for none.
  int itemAt(const QPoint& viewportPoint) const;
  // A click on item i: the gallery at that item, outside select mode.
  void didSelectItem(int index);
  // Ticking and clearing (select mode only), and selecting every file of the album.
  void toggleItem(int index);
  void onSelectAllButton();
  const QList<posts::PostFilePtr>& currentSelectArr() const { return currentSelectArr_; }
  bool isSelected(const posts::PostFilePtr& file) const;
  void openGallery(int index);
  // The gallery shown for this album learns its cover and where its cover choice goes.
  void showGalleryCover();

  // --- Filter ---
  qint64 filterUserId() const { return filterUserId_; }
  void onFilterUploadUserWithUserId(qint64 userId);
  void onUploadUserMoreButton();

  // --- Actions (AlbumViewControllerActions.cpp) ---
  // The menus as offered now (null when nothing may be done); the caller owns them.
  QMenu* albumMenu();
  QMenu* tileMenu(const posts::PostFilePtr& file);
  // The user's rights over this album: their own, or an admin of its group (read off the GUI
  // thread; until the answer comes, not an admin).
  bool isOwnAlbum() const;
  bool mayDelete() const { return isOwnAlbum() || isGroupAdmin_; }
  bool rightsKnown() const { return rightsKnown_; }
  // BVGalleryViewDelegate: make an item the album's cover (both ids given).
  void onSetNoteCover(std::optional<qint64> noteId, const QString& objectId);
  // The service took the item as the cover: the album and its gallery show it so.
  void coverAccepted(const QString& objectId);
  void onDeleteButton();
  void deletePhoto(const posts::PostFilePtr& file);
  void onPostDeleteMenuItem();
  void onShareButton();
  void forwardPhoto(const posts::PostFilePtr& file);
  void downloadPhoto(const posts::PostFilePtr& file);
  void onDownButton();
  // Esc: leaves select mode, else closes the window.
  void onEscape();

  // The folder panel of saving the selection (default: a non-blocking folder dialog); `chosen`
  // gets the folder on the GUI thread only when the user confirms. Tests replace it.
  using FolderPanel = std::function<void(QWidget* parent, std::function<void(const QString& folder)> chosen)>;
  static void setFolderPanelForTesting(FolderPanel panel);

  // --- Parts, for the tests ---
  AlbumViewModel* viewModel() const { return viewModel_; }
  QLabel* albumNameLabel() const { return albumNameLabel_; }
  QLabel* albumInfoLabel() const { return albumInfoLabel_; }
  AlbumUploaderStrip* uploadUserView() const { return uploadUserView_; }
  PostListTableView* collectionView() const { return collectionView_; }
  QWidget* selectBarView() const { return selectBarView_; }
  QWidget* selectModeBottomBar() const { return selectModeBottomBar_; }
  AlbumUploadUserListViewController* uploadUserListViewController() const { return uploadUserListViewController_; }
  CustomTittleWindowController* uploadUserListWindowController() const { return uploadUserListWindowController_; }
  // The album info line: " · <age> · <n> items".
  QString albumInfoText() const;

 Q_SIGNALS:
  // A cover change or a deletion was answered (tests wait on them).
  void coverChangeAnswered(bool accepted);
  void deletionAnswered(bool accepted);
  void albumChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void customUI();
  void bindViewModel();
  void refreshHeader();
  void applyFilter();
  void readRights();
  void reloadGrid();
  void paintGridRow(QPainter* painter, const QRect& rect, int row);
  QRect tileRect(const QRect& rowRect, int column) const;
  void gridPressed(int row, const QPoint& viewportPoint, bool right, const QPoint& globalPosition);
  void deleteFiles(const QList<posts::PostFilePtr>& files, bool leaveSelectMode);
  void sendToTargets(const QList<posts::PostFilePtr>& files, const QList<QVariant>& targets);
  void removeDeleted(const QList<posts::PostFilePtr>& files);

  AlbumViewModel* viewModel_ = nullptr;
  posts::BVPostEditModel* editModel_ = nullptr;
  posts::BVSinglePostModel* postModel_ = nullptr;
  bool loaded_ = false;
  bool selectMode_ = false;
  qint64 filterUserId_ = 0;
  QList<posts::PostFilePtr> filterPostFiles_;
  QList<posts::PostFilePtr> currentSelectArr_;
  bool isGroupAdmin_ = false;
  bool rightsKnown_ = false;
  // One tile per file shown (made when first painted), dropped when the album changes.
  QHash<const posts::PostFile*, std::shared_ptr<AlbumItemCollectionViewCell>> tiles_;

  QLabel* albumNameLabel_ = nullptr;
  QLabel* albumInfoLabel_ = nullptr;
  AlbumUploaderStrip* uploadUserView_ = nullptr;
  QPushButton* uploadUserMoreButton_ = nullptr;
  QPushButton* moreButton_ = nullptr;
  PostListTableView* collectionView_ = nullptr;
  QWidget* selectBarView_ = nullptr;
  QWidget* selectModeBottomBar_ = nullptr;
  BVStyleButton* cancelSelectButton_ = nullptr;
  BVStyleButton* selectAllButton_ = nullptr;
  QPointer<AlbumUploadUserListViewController> uploadUserListViewController_;
  QPointer<CustomTittleWindowController> uploadUserListWindowController_;
  quint64 albumObserver_ = 0;
  quint64 shortcutObserver_ = 0;
};
