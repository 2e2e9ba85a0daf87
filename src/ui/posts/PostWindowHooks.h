#pragma once
// The post windows' hooks into windows built later: the read-only file list of the editor's
// attachment views and the photo and video gallery. The post window owns the windows around
// them (titles, sizes, slots, closing); the hooks make and fill their contents. Set once at start
// on the GUI thread (uihooks::slot<postwindows::Hooks>()); an unset hook opens nothing and logs.
#include <QList>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

#include "core/posts/PostFile.h"

class QWidget;

namespace postwindows {

struct Hooks {
  // A new read-only file list content (its editing off).
  std::function<QWidget*()> makeFileList;
  // The list shows the files (pictures not shown as such).
  std::function<void(QWidget* fileList, const QList<posts::PostFilePtr>& files)> showFileList;
  // A new gallery content whose main picture is at most `maxImageSize`; `closeWindow` is what its
  // own close action calls.
  std::function<QWidget*(QSize maxImageSize, std::function<void()> closeWindow)> makeGallery;
  // The gallery shows the files from `index`.
  std::function<void(QWidget* gallery, const QList<posts::PostFilePtr>& files, quint32 index)> showGallery;
  // The gallery's window changed its size.
  std::function<void(QWidget* gallery)> resizeGallery;
  // A gallery showing an album's files: the album's cover (with one, the more button offers the
  // cover menu; the add-to-post button is hidden) and what choosing a file as the cover calls,
  // with the file's note id and object id (a video's thumbnail's).
  std::function<void(QWidget* gallery, const posts::PostFilePtr& cover,
                     std::function<void(std::optional<qint64> noteId, const QString& objectId)> setCover)>
      showAlbumCover;
};

Hooks& hooks();

}  // namespace postwindows
