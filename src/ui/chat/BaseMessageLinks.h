#pragma once
// What a chat view does with a link the user clicked in a message (a text link or a preview
// card): the service's own links and QR-code links take the client's one path for them
// (QRCodeLinks: a person's card, the group join window, a bot added), every other link opens
// when the checked link path allows it. Also the message menu's copy rules for pictures.
//
// The click arrives on the GUI thread; what the link path starts reports back on it while the
// view lives.
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "ui/chat/QRCodeLinks.h"

class AlbumMedia;
class BaseMessageViewController;
class Contact;
class IMMessageUIModel;

namespace chatlinks {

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

  // The clicked link, through QRCodeLinks (see there).
  void openURLAndCheckBrisvaneDetect(const QUrl& url);
  void generateValiedURL(const QUrl& url);
  void checkQRCodeToken(const QString& token, const QUrl& oriURL);
  void handleBotQRCode(const QJsonObject& data);

  static QJsonObject parseQRCodeURL(const QUrl& url) { return QRCodeLinks::parseQRCodeURL(url); }
  static QJsonObject parseQRCodeValue(const QString& value) { return QRCodeLinks::parseQRCodeValue(value); }
  static QString qrCodeTokenOf(const QJsonObject& payload) { return QRCodeLinks::qrCodeTokenOf(payload); }

  // The message menu's copy rules. "Copy Picture": a row of an image (kind 2) whose record is
  // not read-to-delete, or an album photo (pass the row or the photo). "Copy Caption": such a row
  // whose payload has a "msg" entry, even an empty one; never an album photo.
  static bool checkModelCanCopyPhoto(const IMMessageUIModel* row, const AlbumMedia* photo);
  static bool checkModelCanCopyPhotoCaption(const IMMessageUIModel* row);

  static void setServices(chatlinks::Services services);
  static const chatlinks::Services& services();

 private:
  BaseMessageViewController& vc_;
  std::shared_ptr<QRCodeLinks> links_;
};
