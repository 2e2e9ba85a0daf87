#pragma once
// The editor's hook into the picture editor built later: a picked picture edited in place from
// the file list window. Set once at start on the GUI thread; until it is set the photo rows show
// no edit button, so nothing offers an edit that cannot be made.
#include <QImage>
#include <functional>

class QWidget;

namespace posteditor {

struct Hooks {
  // Opens the picture editor over `parent` on `image`; `done` gets the edited picture once its OK
  // is pressed (never when it is cancelled).
  std::function<void(QWidget* parent, const QImage& image, std::function<void(const QImage& edited)> done)> editPicture;
};

Hooks& hooks();

}  // namespace posteditor
