/*
 * Fills the group view's conference hook with a call that needs only the room id and ignores the
 * view.
 */
#include "app/ConferenceWiring.h"

#include "core/conference/ConferenceRoom.h"
#include "ui/group/GroupIMViewController.h"

namespace app {

void installConferenceRoom() {
  GroupIMViewController::hook(&grouplater::Later::loadConferenceCallRoom) =
      [](GroupIMViewController&, const QString& roomId) { conference::ConferenceRoom::loadConferenceCallRoom(roomId); };
}

}  // namespace app
