#pragma once
// The empty state the Me pages show over their list: a picture with a bold title and a line
// under it, centred, in the pages' secondary text colour. Hidden until the page shows it.
#include <QString>

class QPalette;
class QWidget;

namespace mepages {

// `title` and `subtitle` are interface texts (already looked up).
QWidget* makeEmptyView(QWidget* parent, const QPalette& palette, const QString& imageName, const QString& title,
                       const QString& subtitle);

}  // namespace mepages
