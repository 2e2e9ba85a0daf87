// The texts of RemoteControlSupport.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "core/retained/RemoteControlSupport.h"

namespace retained::remote {

[[gnu::init_priority(101)]] const QString kGroupKickGroupKey = QStringLiteral("group");

}  // namespace retained::remote
