#pragma once
// What a chat view does with a link the user clicked in a message (a text link or a preview
// card). The service's own short link (its detect page with one parameter "k") is first
// expanded by the service into a QR-code payload; a QR-code link of the service (its detect page
// with "info", the Base64 of a {"type", "content"} JSON object) that carries a "qrCodeToken" is
// resolved by the service into a person (their contact card), a group (the main window's join
// window) or a bot (added as a contact, its card shown). Every other link, and every failure of
// a QR-code lookup, goes to the checked link path (links::openLink), which opens only web pages.
//
// The click arrives on the GUI thread; service answers and database work run off it and report
// back on the GUI thread while the view lives. Tokens, keys and payloads are never logged.
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class AlbumMedia;
class BaseMessageViewController;
class Contact;
class IMMessageUIModel;

namespace chatlinks {

// Posted (object none) for the main window's group join window. Its user info is {"group": the
// stored GroupInfoPtr} when the group is known here, else {"dataDict": the service's "data"
// (QJsonObject), "qrCodeToken": the token}.
inline const QString kPopupJoinGroupNotification = QStringLiteral("MainVCPopupJoinGroupVC");
inline const QString kJoinGroupKey = QStringLiteral("group");
inline const QString kJoinGroupDataKey = QStringLiteral("dataDict");
inline const QString kJoinGroupTokenKey = QStringLiteral("qrCodeToken");

// The reason a contact card opened from a QR code is shown with.
constexpr int kContactInfoReasonQRCode = 1;

// The chat base's contact card, from the work that builds it; until it is set, a card request
// is logged and nothing opens.
struct Services {
  std::function<void(BaseMessageViewController& vc, const std::shared_ptr<Contact>& contact, int reason)>
      showContactInfo;
};

}  // namespace chatlinks

class BaseMessageLinks {
 public:
  explicit BaseMessageLinks(BaseMessageViewController& vc);

  // The clicked link: a short link is expanded first (nothing happens when the service does not
  // expand it); a QR-code link with a token is looked up; anything else opens when it may.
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

  // The message menu's copy rules. "Copy Picture": a row of an image (kind 2) whose record is
  // not read-to-delete, or an album photo (pass the row or the photo). "Copy Caption": such a row
  // whose payload has a "msg" entry, even an empty one; never an album photo.
  static bool checkModelCanCopyPhoto(const IMMessageUIModel* row, const AlbumMedia* photo);
  static bool checkModelCanCopyPhotoCaption(const IMMessageUIModel* row);

  static void setServices(chatlinks::Services services);
  static const chatlinks::Services& services();

 private:
  // The looked-up code's kinds, on the GUI thread.
  void expandedShortLink(const QString& value, const QUrl& clicked);
  void openPayload(const QJsonObject& payload, const QUrl& oriURL);
  void handleAnswer(const QJsonObject& data, const QString& token, const QUrl& oriURL);
  void showPerson(const QJsonObject& data, const QUrl& oriURL);
  void showGroup(const QJsonObject& data, const QString& token, const QUrl& oriURL);
  void showContact(const std::shared_ptr<Contact>& contact);
  void fallback(const QUrl& oriURL);

  BaseMessageViewController& vc_;
};
