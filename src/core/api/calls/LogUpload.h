#pragma once
// Connects the log manager (which logs long before the service API exists) to the service API's
// log upload, so its archives go up through file_uploadLog.
#include <QVariant>

#include "core/api/ApiTypes.h"

namespace api {

// Registers file_uploadLog as the log manager's upload call. Call once at start, after the
// deployment settings are in place; later archives and retries then reach the service.
void installLogUpload();

// The log manager's reply object of an upload answer: the reply map (or list) as JSON, the body
// bytes when it was not JSON, or an invalid QVariant for none.
QVariant logReplyObject(const ReplyData& data);

}  // namespace api
