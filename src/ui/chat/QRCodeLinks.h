#pragma once
// What the client does with the service's own links and the texts of its QR codes, wherever they
// come from (a link clicked in a chat, a picture of a code given to the add-contact window). The
// service's short link (its detect page with one parameter "k") is first expanded by the service
// into a QR-code payload; a QR-code link of the service (its detect page with "info", the Base64
// of a {"type", "content"} JSON object) that carries a "qrCodeToken" is resolved by the service
// into a person (their contact card), a group (the main window's join window) or a bot (added as
// a contact, its card shown). Every other link, and every failure of a QR-code lookup, goes to the
// checked link path (links::openLink), which opens only web pages.
//
// Made and used on the GUI thread; service answers and database work run off it and report back
// on the GUI thread while the handler lives (its owner holds it; the steps hold it weakly).
// Tokens, keys and payloads are never logged.
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "core/foundation/NotificationNames.h"

class Contact;

namespace chatlinks {

// User info of the join window's notification: {"group": the stored GroupInfoPtr} when the group
// is known here, else {"dataDict": the service's "data" (QJsonObject), "qrCodeToken": the token}.
using foundation::kPopupJoinGroupNotification;
extern const QString kJoinGroupKey;
extern const QString kJoinGroupDataKey;
extern const QString kJoinGroupTokenKey;

// The reason a contact card opened from a QR code is shown with.
constexpr int kContactInfoReasonQRCode = 1;

}  // namespace chatlinks

class QRCodeLinks : public std::enable_shared_from_this<QRCodeLinks> {
 public:
  struct Host {
    // The contact card of a person or bot, opened from a code (reason kContactInfoReasonQRCode).
    std::function<void(const std::shared_ptr<Contact>& contact)> showContact;
    // The link or code ended without anything opening: a short link the service did not
    // expand, or a link the checked link path refused. May be empty.
    std::function<void()> openedNothing;
  };

  static std::shared_ptr<QRCodeLinks> create(Host host);

  // The link: a short link is expanded first; a QR-code link with a token is looked up; anything
  // else opens when it may.
  void openURLAndCheckBrisvaneDetect(const QUrl& url);
  // A link that is no short link: its QR-code token is looked up, or the link opens.
  void generateValiedURL(const QUrl& url);
  // The token's lookup; `oriURL` opens instead on every failure (service error, unexpected
  // status, the user's own code, a kind not usable here, incomplete group data).
  void checkQRCodeToken(const QString& token, const QUrl& oriURL);
  // A bot's code: the bot becomes a contact ("@" put in front of its name when missing; a known
  // contact only takes the new display name), its profile is refreshed and its card shown.
  void handleBotQRCode(const QJsonObject& data);

  // The payload of the service's QR-code link (its detect page, https, one parameter "info");
  // an empty object for any other link or a damaged payload.
  static QJsonObject parseQRCodeURL(const QUrl& url);
  // The payload behind an "info" value: strict standard Base64 of a JSON object's UTF-8 text.
  static QJsonObject parseQRCodeValue(const QString& value);
  // The payload's "content" "qrCodeToken"; empty when there is none.
  static QString qrCodeTokenOf(const QJsonObject& payload);

 private:
  explicit QRCodeLinks(Host host);
  using Weak = std::weak_ptr<QRCodeLinks>;
  // Runs `step` on the GUI thread while the handler lives.
  static void onMain(const Weak& weak, std::function<void(QRCodeLinks&)> step);

  void expandedShortLink(const QString& value, const QUrl& clicked);
  void openPayload(const QJsonObject& payload, const QUrl& oriURL);
  void handleAnswer(const QJsonObject& data, const QString& token, const QUrl& oriURL);
  void showPerson(const QJsonObject& data, const QUrl& oriURL);
  void showGroup(const QJsonObject& data, const QString& token, const QUrl& oriURL);
  void showContact(const std::shared_ptr<Contact>& contact);
  void fallback(const QUrl& oriURL);
  void nothingOpened();

  Host host_;
};
