#pragma once
// Choosing a picture for a photo that is then cropped: the chooser set for testing or the open
// dialog, the picture read, and the crop sheet registered by later work.
#include <QImage>
#include <QPointer>
#include <QString>
#include <functional>

#include "core/foundation/Log.h"

class QWidget;

namespace imagepicker {

using FileChooser = std::function<QString(QWidget* parent)>;

// The pictures the open dialogs offer.
QString nameFilter();

// The picture the user chose: with `chooser` set, the file it names, else one from the modal open
// dialog ("btn_select"); null when none was chosen or it is not a picture.
QImage chooseImage(QWidget* parent, const FileChooser& chooser);

// A chosen picture handed to `crop`, whose result goes to `done` while `view` lives. Without a
// crop sheet nothing is set (`what` names the window in the log).
template <class View, class Crop>
void chooseAndCrop(View& view, const FileChooser& chooser, const Crop& crop, const char* what,
                   void (View::*done)(const QImage&)) {
  const QImage image = chooseImage(&view, chooser);
  if (image.isNull()) return;
  if (!crop) {
    DLogDebug("%s: no crop sheet registered", what);
    return;
  }
  crop(view, image, [self = QPointer<View>(&view), done](const QImage& cropped) {
    if (self) (self.data()->*done)(cropped);
  });
}

}  // namespace imagepicker
