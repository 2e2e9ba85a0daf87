#pragma once
// Interface-text keys of the capture editor.
#include <QString>

namespace capture_editor {

// The picture could not be written where the user chose.
extern const QString kSaveFailedKey;

}  // namespace capture_editor
