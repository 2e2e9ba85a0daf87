/*
 * Sends the request that adds the chat's peer as a contact and acts on the status in the reply.
 * onAddContactCaptchaId is the centre: the add button enters it with empty answers, and when the
 * reply asks for a captcha, doCaptchaCheck or doHcaptcha collects the answer and enters it again,
 * so the exchange may go round several times. No progress is stored; the closures carry the
 * captcha id and the peer. Replies hop to the main queue and hold the view weakly, and a success
 * ends in storeNewContact, which writes on the global queue.
 */
#include "ui/im/IMViewAddContact.h"

#include <QImage>
#include <QJsonObject>
#include <QPointer>

#include "core/api/calls/ContactCalls.h"
#include "core/api/calls/ProfileCalls.h"
#include "core/contacts/ContactChecks.h"
#include "core/contacts/NewFriend.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"
#include "ui/im/IMViewController.h"

namespace imaddcontact {

namespace {

// Where the peer was found: a chat ("from": "chatroom").
constexpr int kReasonChatroom = 8;
// Values of the reply's "status" with a handling of their own; any other number is shown to the
// user beside the message.
constexpr qint64 kStatusOk = 1;
constexpr qint64 kStatusHCaptcha = 16;
constexpr qint64 kStatusCaptcha = 21;
constexpr qint64 kStatusTooManyFriends = 802;

QString L(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// Takes the service's own text only when it is a JSON string; a missing or differently typed
// message gives the localized unknown-error text.
QString messageOr(const QJsonObject& reply) {
  const QJsonValue message = reply.value(QStringLiteral("message"));
  return message.isString() ? message.toString() : L("msg_unknown_error");
}

// The peer is a friend now: the row, the lists' reload marks, the badge, the views, and an entry
// of the in-app notification list. Written off the GUI thread.
void storeNewContact(const std::shared_ptr<Contact>& peer) {
  // Account and time are read before the hop, so the entry belongs to the account logged in when
  // the reply came, whenever the queue gets to it.
  const QString me = LoginManager::instance().loginAccountName();
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  platform::DispatchQueue::global()->async([peer, me, now] {
    peer->isFriend = true;
    peer->isNewFriend = true;
    peer->isBlock = false;
    peer->status = 1;
    peer->confirmDate = now;
    peer->updateFirendAndNewFriendAndConfirmDateAndStatusAndBlock();
    DataBaseManager::instance().setContactDataUpdate(true);
    peer->updateBlock();
    platform::NotificationCenter::defaultCenter().post(
        foundation::kContactDataUpdateNotification, QVariant(),
        {{QStringLiteral("updateID"), QVariant::fromValue(peer->contactId().value_or(-1))}});
    contactadds::noteNewFriend(peer->accountName, me);
  });
}

// Fetches a captcha picture, shows it and sends the add request again with what was typed. The HUD
// goes up before the request and comes down first in the reply, on success and error alike.
void doCaptchaCheck(IMViewController& view) {
  view.hudShow(true);
  QPointer<IMViewController> weakView(&view);
  api::ProfileCalls::instance().getCaptchaInfoCompletion(
      [weakView](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const QJsonObject reply = data.object();
        platform::DispatchQueue::main()->async([weakView, reply, error] {
          if (!weakView) return;
          weakView->hudShow(false);
          if (error) {
            // A numeric status wins over the error's own code: with status 500 the alert ends in
            // "(500)" even if networkText knows the error. Without a status the network text is
            // used, and failing that the unknown-error text with the error's code.
            const QJsonValue status = reply.value(QStringLiteral("status"));
            const QString network = contactchecks::networkText(error->code);
            weakView->showAlert(
                status.isDouble()  ? QStringLiteral("%1 (%2)").arg(L("msg_unknown_error")).arg(status.toInteger())
                : network.isNull() ? QStringLiteral("%1 (%2)").arg(L("msg_unknown_error")).arg(error->code)
                                   : network);
            return;
          }
          const std::pair<QString, QImage> captcha = contactchecks::captchaOf(reply);
          // The id travels with the callback, so the typed text goes back paired with the picture
          // it was read from.
          const QString captchaId = captcha.first;
          weakView->showCaptchaImageVC(captcha.second, [weakView, captchaId](const QString& typed) {
            if (weakView) onAddContactCaptchaId(*weakView, captchaId, typed, QString());
          });
        });
      });
}

// The view may be gone by the time the challenge is solved; the token is then dropped.
void doHcaptcha(IMViewController& view) {
  QPointer<IMViewController> weakView(&view);
  contacthcaptcha::run([weakView](const QString& token) {
    if (weakView) onAddContactCaptchaId(*weakView, QString(), QString(), token);
  });
}

}  // namespace

void onAddContactAddButton(IMViewController& view) {
  const std::shared_ptr<Contact> peer = view.peerContact();
  // The friend check is made only here; the repeat requests after a captcha do not pass through
  // it.
  if (!peer || peer->isFriend) return;
  onAddContactCaptchaId(view, QString(), QString(), QString());
}

void onAddContactBlockButton(IMViewController& view) {
  view.onMenuBlockButton(nullptr);
}

void onAddContactCaptchaId(IMViewController& view, const QString& captchaId, const QString& captchaCode,
                           const QString& hCaptchaToken) {
  const std::shared_ptr<Contact> peer = view.peerContact();
  // Without a peer or an account name nothing is sent and no alert is shown.
  if (!peer || peer->accountName.isEmpty()) return;
  LoginManager& login = LoginManager::instance();
  QPointer<IMViewController> weakView(&view);
  // Holds the peer the request was made for, so a success is stored for that contact whatever the
  // view shows when the reply arrives.
  const auto handled = [weakView, peer](const api::ReplyData& data, const api::HttpResponse&,
                                        const std::optional<platform::Error>& error) {
    const QJsonObject reply = data.object();
    platform::DispatchQueue::main()->async([weakView, peer, reply, error] {
      if (!weakView) return;
      const QJsonValue status = reply.value(QStringLiteral("status"));
      // A numeric status decides alone, even when an error came with it: status 21 opens the
      // picture captcha instead of an alert. The error is looked at only when there is no such
      // status, and a reply with neither changes nothing.
      if (status.isDouble()) {
        const qint64 code = status.toInteger();
        if (code == kStatusOk) {
          storeNewContact(peer);
        } else if (code == kStatusHCaptcha) {
          doHcaptcha(*weakView);
        } else if (code == kStatusCaptcha) {
          doCaptchaCheck(*weakView);
        } else if (code == kStatusTooManyFriends) {
          weakView->showAlert(L("You have reached the maximum number of friends. Please remove one and try again."));
        } else {
          // A code of 5 without a message, for instance, shows the unknown-error text followed by
          // "(5)".
          weakView->showAlert(QStringLiteral("%1 (%2)").arg(messageOr(reply)).arg(code));
        }
        return;
      }
      if (error) {
        const QString network = contactchecks::networkText(error->code);
        // Here the reply's own message is used, with the error's code, only when networkText has
        // no wording for that code.
        weakView->showAlert(network.isNull() ? QStringLiteral("%1 (%2)").arg(messageOr(reply)).arg(error->code)
                                             : network);
      }
    });
  };
  // Bots are added by a call that takes the numeric user id as text and a list of names, and
  // carries no captcha answers. Other peers get the request with all three answers, which are
  // empty on the first attempt.
  if (peer->isBotAccount()) {
    api::ContactCalls::instance().addContact(QString::number(login.user_id()), {peer->accountName}, 0, login.token(),
                                             handled);
  } else {
    api::ContactCalls::instance().addContactByReason(login.loginAccountName(), peer->accountName, login.token(),
                                                     kReasonChatroom, captchaId, captchaCode, hCaptchaToken, handled);
  }
}

}  // namespace imaddcontact
