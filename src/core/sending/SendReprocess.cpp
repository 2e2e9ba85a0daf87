#include "core/sending/SendReprocess.h"

#include <algorithm>

#include "core/database/records/MessageProtocol.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"

namespace reprocess {

void Steps::drive(const QString& account, const std::function<void(const MessageProtocol& row)>& logLine) {
  std::stable_sort(steps_.begin(), steps_.end(),
                   [](const Step& a, const Step& b) { return a.row->time.value_or(0) < b.row->time.value_or(0); });
  // All places are held before anything is handed on: a text handed on first must already find
  // the photo before it waiting.
  if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account)) {
    for (const Step& step : steps_)
      if (step.uploads) web->holdForUpload(step.row);
  }
  for (const Step& step : steps_) {
    if (logLine) logLine(*step.row);
    step.action();
  }
}

}  // namespace reprocess
