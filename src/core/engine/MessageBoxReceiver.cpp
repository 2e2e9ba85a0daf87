#include "core/engine/MessageBoxReceiver.h"

namespace engine {

std::optional<ReceiveRoute> receiveRouteForTopic(const QString& topic) {
  const auto begins = [&](const char* p) { return topic.startsWith(QLatin1String(p)); };
  const auto ends = [&](const char* s) { return topic.endsWith(QLatin1String(s)); };
  if (begins("user/") && ends("/MessageBox")) return ReceiveRoute::MessageBox;
  if (begins("chatroom/")) return ReceiveRoute::ChatRoomMessageBox;
  if (begins("bot/") && ends("/MessageBox")) return ReceiveRoute::MessageBox;
  if (begins("user/") && ends("/Announcement")) return ReceiveRoute::Announcement;
  if (begins("bot/") && ends("/Broadcast")) return ReceiveRoute::BotBroadcast;
  if (begins("user/") && ends("/SecretBase")) return ReceiveRoute::SecretBase;
  if (begins("anonymous/")) return ReceiveRoute::AnonymousChatRoom;
  return std::nullopt;
}

bool dispatchPage(MessageBoxReceiver& receiver, const FetchedPage& page, const QString& topic,
                  database::Connection& db) {
  const auto route = receiveRouteForTopic(topic);
  if (!route) return false;
  switch (*route) {
    case ReceiveRoute::MessageBox:
      return receiver.patchReceive_receiveMessageBox(page, topic, db);
    case ReceiveRoute::ChatRoomMessageBox:
      return receiver.patchReceive_receiveChatRoomMessageBox(page, topic, db);
    case ReceiveRoute::Announcement:
      return receiver.patchReceive_receiveAnnouncement(page, topic, db);
    case ReceiveRoute::BotBroadcast:
      return receiver.patchReceive_receiveBotBroadcast(page, topic, db);
    case ReceiveRoute::SecretBase:
      return receiver.patchReceive_receiveSecretbaseMessage(page, topic, db);
    case ReceiveRoute::AnonymousChatRoom:
      return receiver.patchReceive_receiveAnonymousChatRoomMessageBox(page, topic, db);
  }
  return false;
}

}  // namespace engine
