#pragma once
// The post windows' hooks into windows built later: the read-only file list of the editor's
// attachment views and the photo and video gallery. The post window owns the windows around
// them (titles, sizes, slots, closing); the hooks make and fill their contents. Set once at start
// on the GUI thread (uihooks::slot<postwindows::Hooks>()); an unset hook opens nothing and logs.
#include <QList>
#include <QSize>
#include <functional>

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
};

Hooks& hooks();

}  // namespace postwindows
