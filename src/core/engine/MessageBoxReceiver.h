#pragma once
// The hand-over of fetched pages to the account's receive servicer, which decodes and stores
// them. The fetch loops call it inside one unit of work on the account's write queue, with that
// unit's handle, so that stored messages and fetch positions advance together.
#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

class GetMessageResult;
namespace database {
class Connection;
}

namespace engine {

using FetchedPage = QList<std::shared_ptr<GetMessageResult>>;

class MessageBoxReceiver {
 public:
  virtual ~MessageBoxReceiver() = default;
  // Called before the page's unit of work, off the write queue, for work on the page that writes
  // nothing (decrypting ahead, say). It must not change what the page's entry stores.
  virtual void preparePage(const FetchedPage& page, const QString& topic) {
    Q_UNUSED(page);
    Q_UNUSED(topic);
  }
  // Each answers whether the page was taken; a page that is not taken leaves the fetch position
  // where it was, so the page is fetched again.
  virtual bool patchReceive_receiveMessageBox(const FetchedPage& page, const QString& topic,
                                              database::Connection& db) = 0;
  virtual bool patchReceive_receiveChatRoomMessageBox(const FetchedPage& page, const QString& topic,
                                                      database::Connection& db) = 0;
  virtual bool patchReceive_receiveAnnouncement(const FetchedPage& page, const QString& topic,
                                                database::Connection& db) = 0;
  virtual bool patchReceive_receiveBotBroadcast(const FetchedPage& page, const QString& topic,
                                                database::Connection& db) = 0;
  virtual bool patchReceive_receiveSecretbaseMessage(const FetchedPage& page, const QString& topic,
                                                     database::Connection& db) = 0;
  virtual bool patchReceive_receiveAnonymousChatRoomMessageBox(const FetchedPage& page, const QString& topic,
                                                               database::Connection& db) = 0;
};

// Which operation a topic's page goes to (the first matching form wins); a topic of no listed
// form goes to none and answers nullopt.
enum class ReceiveRoute { MessageBox, ChatRoomMessageBox, Announcement, BotBroadcast, SecretBase, AnonymousChatRoom };
std::optional<ReceiveRoute> receiveRouteForTopic(const QString& topic);

// Hands the page to the operation of its route; false when the topic has no route or the
// receiver did not take it.
bool dispatchPage(MessageBoxReceiver& receiver, const FetchedPage& page, const QString& topic,
                  database::Connection& db);

}  // namespace engine
