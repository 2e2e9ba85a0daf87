// The one-to-one chat's wallpaper answers: the room's key, and the change notice of the peer.
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "ui/im/IMViewController.h"
#include "ui/im/OneToOneSource.h"

std::optional<QString> OneToOneSource::wallpaperKey() {
  return view_.roomInfo ? view_.roomInfo->bgFileName : QString();
}

void OneToOneSource::wallpaperChanged(const QVariant& object, std::function<void()> then) {
  if (object.metaType() != QMetaType::fromType<ContactPtr>()) return;
  const ContactPtr contact = object.value<ContactPtr>();
  const ContactPtr peer = view_.peerContact();
  if (!contact || !peer || !contact->contactId() || contact->contactId() != peer->contactId()) return;
  view_.reloadRoomInfoThen([then = std::move(then)](IMViewController&) { then(); });
}
