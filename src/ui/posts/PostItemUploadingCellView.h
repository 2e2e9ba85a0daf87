#pragma once
// The row of a pending upload in the room post list (a post or album whose files are still
// being uploaded): the signed-in account's photo and name, the album mark for albums, files done
// over all files, and the animated mark that doubles as cancel. A plain object per pending note
// that the list paints and hit-tests (no widget per row). In the upload state it follows the
// transfer hub's per-file report; the cancel goes to its owner, which deletes the note.
// The mark moves by the frame clock's time, painted only while the row is on screen. GUI thread
// only (the report is posted off it and handled on the main queue).
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/filetransfer/CreatingNote.h"
#include "ui/foundation/AnimatedPicture.h"

class QPainter;
class PostItemUploadingCellView;

class PostItemUplaodingCellViewDelegate {
 public:
  virtual ~PostItemUplaodingCellViewDelegate() = default;
  virtual void cancelUploadWithCellView(PostItemUploadingCellView& cell) = 0;
};

class PostItemUploadingCellView : public std::enable_shared_from_this<PostItemUploadingCellView> {
 public:
  static QString cellReuseIdentifier() { return QStringLiteral("PostItemUploadingCellView"); }

  static int cellHeight() { return 82; }

  PostItemUploadingCellView();
  ~PostItemUploadingCellView();
  PostItemUploadingCellView(const PostItemUploadingCellView&) = delete;
  PostItemUploadingCellView& operator=(const PostItemUploadingCellView&) = delete;

  // Held weakly: the owner clears it (or outlives the row).
  PostItemUplaodingCellViewDelegate* delegate = nullptr;
  // Repaints the row (set by the list).
  std::function<void()> repaint;

  void setupCellWithCreatingNote(const filetransfer::CreatingNotePtr& note);
  void setupStatusWithDownload(bool download, bool error, bool upload);
  // The per-file report's object: {"localNoteId", "finishFileCount"}; anything else is ignored.
  void onNotificationReloadCountLabel(const QVariant& object);
  void cancelUploadAction();

  std::optional<qint64> localNoteID() const { return localNoteID_; }
  int allUploadCount() const { return allUploadCount_; }
  int doneCount() const { return done_; }
  bool isDownloadStatus() const { return isDownloadStatus_; }
  bool isErrorStatus() const { return isErrorStatus_; }
  bool isUploadStatus() const { return isUploadStatus_; }
  bool isObserving() const { return observer_ != 0; }
  bool isAlbumMarkShown() const { return album_; }
  QString creatorName() const { return creatorName_; }
  // "<done> / <all>", or empty in the plain state.
  QString progressText() const { return progressText_; }
  // The indicator: the animated cancel mark, the error picture, or nothing.
  enum class Indicator { None, Cancel, Error };
  Indicator indicator() const { return indicator_; }
  // The animated mark shows: the list keeps its frame clock running while such a row is on screen.
  bool wantsFrames() const { return indicator_ == Indicator::Cancel && picture_ != nullptr; }

  // The click area of the cancel mark inside the row's rectangle.
  static QRect cancelRect(const QRect& rowRect);
  // Paints the row; `hovered`: the pointer is over the cancel mark.
  void paint(QPainter* painter, const QRect& rowRect, bool hovered) const;

 private:
  void loadAvatar();
  void setDone(qint64 done);

  std::optional<qint64> localNoteID_;
  int allUploadCount_ = 0;
  int done_ = 0;
  bool isDownloadStatus_ = false;
  bool isErrorStatus_ = false;
  bool isUploadStatus_ = false;
  bool album_ = false;
  QString creatorName_;
  QString avatarKey_;
  QImage avatar_;
  QString progressText_;
  Indicator indicator_ = Indicator::None;
  foundation::AnimatedPicturePtr picture_;
  quint64 observer_ = 0;
};
using PostItemUploadingCellViewPtr = std::shared_ptr<PostItemUploadingCellView>;
