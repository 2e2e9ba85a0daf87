#pragma once
// Names, statuses, group names and search hits come from other people and the service. A tool
// tip reads a text that looks like HTML as rich text and loads any <img> in it from the path it
// names, so such a text goes to a tool tip through plainToolTip. Labels that show such texts set
// Qt::PlainText themselves.
#include <QString>

namespace foundation {

// The text as a tool tip that shows it as written, spaces and line breaks kept. A text that does
// not look like markup comes back as it is (an empty one stays empty: no tip).
QString plainToolTip(const QString& text);

}  // namespace foundation
