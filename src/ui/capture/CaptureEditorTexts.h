#pragma once
// Interface-text keys of the capture editor.
#include <QString>

namespace capture_editor {

// The picture could not be written where the user chose.
inline const QString kSaveFailedKey = QStringLiteral("screenshot_save_failed");

}  // namespace capture_editor
