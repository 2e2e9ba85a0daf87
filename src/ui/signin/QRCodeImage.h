#pragma once
// QR codes drawn into images (error-correction level L), black modules on white.
#include <QImage>
#include <QString>

namespace loginqr {

// A square image `size` points wide holding the code of the text's UTF-8 bytes with a quiet
// zone of whole modules around it; a null image when the text does not fit a QR code.
// Safe off the GUI thread.
QImage createQRCodeImageWithString(const QString& text, int size);

}  // namespace loginqr
