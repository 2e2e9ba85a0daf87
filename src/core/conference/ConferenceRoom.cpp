/*
 * Opens a web conference room for the signed-in account. One queued block makes the token from the
 * login data, builds the address from the current conference domain, tries Chrome and falls back
 * to the system's default handler on the main queue. The domain list moves on last, after the
 * address has been built from it. A step that fails does not end the chain: without a token the
 * room opens unsigned.
 */
#include "core/conference/ConferenceRoom.h"

#include <QDesktopServices>
#include <QJsonObject>
#include <QUrl>

#include "core/api/DomainConfig.h"
#include "core/conference/ConferenceBrowser.h"
#include "core/conference/ConferenceConstants.h"
#include "core/conference/JsonWebToken.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "platform/Deployment.h"

namespace conference {

namespace {

const QString kPhotoFolder = QStringLiteral("user_photo");
const QString kVideoMutedFragment = QStringLiteral("#config.startWithVideoMuted=true");

}  // namespace

platform::DispatchQueue::Ptr ConferenceRoom::queue() {
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.ConferenceCall"));
  return queue;
}

QString ConferenceRoom::optionKeyAudioOnly() {
  return kOptionKeyAudioOnly;
}

QString ConferenceRoom::optionKeySpeakerEnable() {
  return kOptionKeySpeakerEnable;
}

QString ConferenceRoom::roomAddress(const QString& domain, const QString& roomName, const QString& token) {
  // A group's room name is its id in digits; anything else stays one path segment.
  QString address = QStringLiteral("https://%1").arg(domain) + QLatin1Char('/') +
                    QString::fromLatin1(QUrl::toPercentEncoding(roomName));
  if (!token.isEmpty()) address += QStringLiteral("?jwt=") + token;
  return address + kVideoMutedFragment;
}

QString ConferenceRoom::avatarURL() {
  LoginManager& login = LoginManager::instance();
  const QString photoKey = login.loginPhotoKey();
  if (!photoKey.isEmpty()) {
    // The multi-argument arg fills the markers in one pass, so a percent sign and digit inside the
    // photo key is not taken for another marker.
    return QStringLiteral("https://%1/%2%3/%4")
        .arg(api::DomainConfig::instance().awsS3ServerDomain(), kPhotoFolder, QString(), photoKey);
  }
  // The photo may have been set on another device since the profile was last read.
  login.getUserProfileV5(login.loginAccountName());
  return QString();
}

QString ConferenceRoom::jwtString() {
  LoginManager& login = LoginManager::instance();
  QJsonObject user;
  QString avatar = avatarURL();
  // Null means no photo key. The profile request made by avatarURL does not change this token,
  // which carries the deployment's picture if one is set.
  if (avatar.isNull()) avatar = platform::Deployment::stringForKey(kDefaultAvatarSetting);
  if (!avatar.isEmpty()) user.insert(QStringLiteral("avatar"), avatar);
  const QString name = login.loginDisplayName();
  if (!name.isEmpty()) user.insert(QStringLiteral("name"), name);
  const QString email = login.loginAccountEmail();
  if (!email.isEmpty()) user.insert(QStringLiteral("email"), email);
  const qint64 id = login.user_id();
  // A negative id is left out of the token; 0 is still sent.
  if (id >= 0) user.insert(QStringLiteral("id"), id);
  const QJsonObject payload{{QStringLiteral("context"), QJsonObject{{QStringLiteral("user"), user}}}};

  QString error;
  const std::optional<QByteArray> token =
      encodeHS256(payload, platform::Deployment::stringForKey(kSigningKeySetting).toUtf8(), &error);
  if (!token) {
    DLogError(kLogJwtError, error);
    return QString();
  }
  return QString::fromLatin1(*token);
}

void ConferenceRoom::loadConferenceCallRoom(const QString& roomName) {
  if (roomName.isEmpty()) return;
  queue()->async([roomName] {
    const QString token = jwtString();
    api::DomainConfig& domains = api::DomainConfig::instance();
    const QString domain = domains.conferenceCallDomain();
    const QString address = roomAddress(domain, roomName, token);
    // The token never reaches the log.
    const QString logged = roomAddress(domain, roomName, QString());
    QString location;
    QString error;
    if (!openWithChrome(address, &location, &error)) {
      // Most desktops have no Chrome: only one that is there and fails to start is a warning.
      if (location.isNull())
        DLogInfo(kLogChromeFailed, location, error);
      else
        DLogWarn(kLogChromeFailed, location, error);
      // Both texts are captured by value because this block can run after the queued one has
      // ended.
      platform::DispatchQueue::main()->async([address, logged] {
        if (!QDesktopServices::openUrl(QUrl(address))) DLogError(kLogDefaultHandlerFailed, logged);
      });
    }
    // Runs whether or not Chrome started, and does not wait for the default handler's result.
    domains.switchConferenceCallServerDomain(QString());
    DLogInfo(kLogRoomURL, logged);
  });
}

}  // namespace conference
