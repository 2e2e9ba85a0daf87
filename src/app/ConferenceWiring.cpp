#include "app/ConferenceWiring.h"

#include "core/conference/ConferenceRoom.h"
#include "ui/group/GroupIMViewController.h"

namespace app {

void installConferenceRoom() {
  GroupIMViewController::Later later = GroupIMViewController::later();
  later.loadConferenceCallRoom = [](GroupIMViewController&, const QString& roomId) {
    conference::ConferenceRoom::loadConferenceCallRoom(roomId);
  };
  GroupIMViewController::setLater(std::move(later));
}

}  // namespace app
