/*
 * Gets a path from the supplied chooser or from a modal file dialog and decodes that file into a
 * QImage; a cancelled choice and a file that cannot be decoded both end as a null image.
 */
#include "ui/foundation/ImagePicker.h"

#include <QFileDialog>

#include "core/foundation/BundleEx.h"
#include "core/foundation/TextKeys.h"

namespace imagepicker {

QString nameFilter() {
  return QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.tif *.tiff)");
}

QImage chooseImage(QWidget* parent, const FileChooser& chooser) {
  QString path;
  if (chooser) {
    path = chooser(parent);
  } else {
    QFileDialog panel(parent);
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setLabelText(QFileDialog::Accept, foundation::localized(foundation::textkey::kSelect));
    panel.setNameFilter(nameFilter());
    if (panel.exec() == QDialog::Accepted && !panel.selectedFiles().isEmpty()) path = panel.selectedFiles().first();
  }
  if (path.isEmpty()) return {};
  return QImage(path);
}

}  // namespace imagepicker
