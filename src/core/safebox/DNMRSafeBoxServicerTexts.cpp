// The texts of DNMRSafeBoxServicerTexts.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "core/safebox/DNMRSafeBoxServicerTexts.h"

namespace safeboxservicer {

// Priority 101 builds these strings before namespace-scope objects that carry no priority, in
// other source files too, so static initialisers there can already use them. A new text here needs
// the same attribute.
[[gnu::init_priority(101)]] const QString kKeep = QStringLiteral("keep");
[[gnu::init_priority(101)]] const QString kKeepId = QStringLiteral("keep_id");
[[gnu::init_priority(101)]] const QString kObjectId = QStringLiteral("object_id");
[[gnu::init_priority(101)]] const QString kType = QStringLiteral("type");
[[gnu::init_priority(101)]] const QString kServerTime = QStringLiteral("server_time");
// Names data already saved in the user defaults: with another text, the ids stored so far would no
// longer be found.
[[gnu::init_priority(101)]] const QString kUnfinishKeepIdKey = QStringLiteral("D_UNFINISH_KEEP_ID");
[[gnu::init_priority(101)]] const QString kQueueLabel = QStringLiteral("DNMR.SafeBoxServicer");
// %1 takes the account name made fit for a file name, %2 a fresh UUID.
[[gnu::init_priority(101)]] const QString kUploadArchive = QStringLiteral("upload_keep_temp_file_%1_%2.zip");
[[gnu::init_priority(101)]] const QString kKeepInfoErrorDomain = QStringLiteral("keepInfoError");
[[gnu::init_priority(101)]] const QString kMissingFileDomain = QStringLiteral("missingFile");
[[gnu::init_priority(101)]] const QString kUploadKeyDomain = QStringLiteral("uploadKeyNotStored");

}  // namespace safeboxservicer
