/*
 * Logs and stores the speaker switch in one process-wide object; storing it moves no audio by
 * itself.
 */
#include "core/calls/DNMRAudioSessionManager.h"

#include "core/foundation/Log.h"

namespace calls {

DNMRAudioSessionManager& DNMRAudioSessionManager::instance() {
  static DNMRAudioSessionManager manager;
  return manager;
}

void DNMRAudioSessionManager::setSpeakerEnabled(bool enabled) {
  DLogInfo("%s %d", "setSpeakerEnabled", enabled ? 1 : 0);
  speakerEnabled_.store(enabled);
}

}  // namespace calls
