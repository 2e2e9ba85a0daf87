#pragma once
// The file list window's content: a post's files as painted rows, pictures and videos as large
// previews (BVEditPhotoTableCellView, 296 high) and other files as compact rows (64 high). Opened
// by the editor it is editable (files can be removed, picked pictures edited); opened by a post
// window it is read-only and a file's row offers to save it. Done hands the list back and closes
// the window. Server pictures come through the feed's picture cache, fetched and decoded off the
// GUI thread; a late picture repaints only while its row still shows that file. GUI thread only.
#include <QList>
#include <QPointer>

#include "core/foundation/TextKeys.h"
#include "core/posts/Post.h"
#include "core/posts/PostFile.h"
#include "ui/posts/PostBaseViewController.h"

class BVStyleButton;
class PaintedListView;

class BVEditFileListViewController : public PostBaseViewController {
  Q_OBJECT

 public:
  static constexpr int kFileRowHeight = 64;
  static inline const QString& kDoneKey = foundation::textkey::kDone;

  explicit BVEditFileListViewController(QWidget* parent = nullptr);
  ~BVEditFileListViewController() override;

  // What the list shows, in order; setting it reloads the rows.
  const QList<posts::PostFilePtr>& postFiles() const { return postFiles_; }
  void setPostFiles(const QList<posts::PostFilePtr>& files);
  // Handed to the save of a file.
  posts::PostPtr post;
  // Editable (removal and picture editing) or read-only (saving).
  bool canEdit = false;
  // Tells the delegate which of its lists this one shows; the list itself never reads it.
  bool isShowPhoto = false;

  // The row's height: photo rows for pictures and videos, file rows for the rest.
  static int rowHeightFor(const posts::PostFile& file);
  static bool showsAsPhoto(const posts::PostFile& file);

  // --- Row actions (the rows' delegate), by row index ---
  // Ignored unless editable or for a row no longer in the table; tells the delegate first.
  void editFileTableView_tapCloseButton(int row);
  // File rows: ignored when editable; otherwise offers to save the file.
  void editFileTableView_tapFullButton(int row);
  // Photo rows: ignored unless editable; the file takes the picture as its local image.
  void editFileTableView_editImage(int row, const QImage& image);
  // The edit button of a photo row: the picture editor (a hook) opens on the row's picture.
  void onEditPhotoButton(int row);
  void onFinishButton();

  PaintedListView* tableView() const;
  BVStyleButton* finishButton() const { return finishButton_; }
  // Whether a photo row shows its edit button (a picked picture, with a picture editor present).
  bool showsEditButton(int row) const;

 Q_SIGNALS:
  // BVEditFileListViewControllerDelegate.
  void editFileListVC_deleteFile(BVEditFileListViewController* list, const posts::PostFilePtr& file, int index);
  void editFileListVC_replaceFiles(BVEditFileListViewController* list, const QList<posts::PostFilePtr>& files);

 private:
  class Table;
  void setupUi();

  QList<posts::PostFilePtr> postFiles_;
  Table* tableView_ = nullptr;
  BVStyleButton* finishButton_ = nullptr;
};
