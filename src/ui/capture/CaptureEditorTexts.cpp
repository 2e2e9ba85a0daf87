// The texts of CaptureEditorTexts.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/capture/CaptureEditorTexts.h"

namespace capture_editor {

[[gnu::init_priority(101)]] const QString kSaveFailedKey = QStringLiteral("screenshot_save_failed");

}  // namespace capture_editor
