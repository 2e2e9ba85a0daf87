// The texts of IMViewCellClicksServices.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "ui/im/IMViewCellClicksServices.h"

namespace imcellclicks {

[[gnu::init_priority(101)]] const QString kCancelUploadKey = QStringLiteral("item_msg_cancel_upload");
[[gnu::init_priority(101)]] const QString kDeleteKey = QStringLiteral("Delete");
[[gnu::init_priority(101)]] const QString kResendKey = QStringLiteral("item_msg_resend");

}  // namespace imcellclicks
