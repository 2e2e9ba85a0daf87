#pragma once
// The service's answer to a changed setting, taken on the main queue by the page's model: the
// loading state ends, an error or a status other than 1 is shown, and only a success goes on.
#include <QVariant>
#include <optional>

#include "core/api/ApiTypes.h"
#include "core/foundation/DNMRBaseModel.h"
#include "platform/Error.h"

namespace settingreply {

inline bool accepted(DNMRBaseModel& model, const api::ReplyData& data, const std::optional<platform::Error>& error) {
  model.notifyDataLoading(false);
  if (error) {
    model.showErrorWithErrorObject(*error);
    return false;
  }
  const qint64 status = api::replyStatus(data.json);
  if (status != 1) {
    model.showErrorWithErrorObject(QVariant::fromValue(status));
    return false;
  }
  return true;
}

}  // namespace settingreply
