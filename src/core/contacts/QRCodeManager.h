#pragma once
// The one place that fixes the form of the service's share payloads and links: a typed JSON
// payload {"type", "content"} carried as Base64 after "?info=" on the service's web detect page
// (host + "/detect.html"), read back from such a link or from the text of a scanned code, and
// the QR-code images of texts and links.
//
// Stateless: every operation reads the remote detect page afresh. Safe from any thread (the images
// are drawn into QImages, not on screen). Payloads carry join tokens: they are never logged.
#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// The payload's type code of an invitation to join a group.
inline constexpr qint32 kQRCodeTypeJoinGroup = 1;

class QRCodeManager {
 public:
  // The single instance; nothing needs it, every useful operation is static.
  static QRCodeManager& sharedQRCodeManager();

  // The first entry of the cached remote setting "detect_web_domain_list"; "" when the remote
  // settings are not cached, the key is missing, not a list, empty, or its first entry not text.
  static QString getRemoteDetectDomain();
  // The built-in detect page (deployment "defaultDetectPage"), used when there is no remote one.
  static QString defaultDetectPage();
  // The two hosts whose link prefixes the reader strips: the official web host and the staging
  // portal host (deployment "officialWebDomain", "stagingPortalWebDomain"); in the branded
  // edition both are the host of the default detect page.
  static QString primaryDetectHost();
  static QString secondaryDetectHost();
  // The same choice for a given edition.
  static QString primaryDetectHost(bool branded);
  static QString secondaryDetectHost(bool branded);

  // "https://" + detect page + "?info=" + Base64 of the pretty-printed JSON of {"type", "content"};
  // a null text when the content cannot be written as JSON (undefined, or a number that is not
  // finite).
  static QString createQRCodeStringWithType(qint32 type, const QJsonValue& content);
  // The payload of a long link on a known detect page (with or without scheme), or of a scanned
  // code's text; empty for a null text, a text on no known detect page, damaged Base64 or
  // anything but a JSON object. Short links ("?k=") must be expanded by the caller first.
  static std::optional<QJsonObject> parseQRCodeString(const QString& codeString);
  // The text with every "<domain>?info=" and "<domain>?k=" removed.
  static QString getBase64(const QString& text, const QString& domain);

  // A square image `size` wide of the text's UTF-8 bytes at correction level L.
  static QImage createQRCodeImageWithString(const QString& text, double size);
  // The same for a link's Latin-1 bytes at the generator's default level (M).
  static QImage createQRCodeImageWithURL(const QString& url, double size);
  // The image of a payload's long link; null when no link can be built.
  static QImage createQRCodeImageWithType(qint32 type, const QJsonValue& content, double size);
  // The unscaled code of a payload's long link: one pixel per module, with a quiet zone of
  // kQuietZoneModules; null when no link can be built.
  static QImage createQRCodeCIImageWithType(qint32 type, const QJsonValue& content);
  // The code image enlarged to `size` without interpolation (sharp modules); an image already
  // at least that wide is returned as it is, never shrunk.
  static QImage creatNonInterpolatedUIImageFormCIImage(const QImage& image, double size);

  static constexpr int kQuietZoneModules = 2;

 private:
  QRCodeManager();
  void initializeQRCodeManager();

  // Unused, kept empty: nothing in the client reads a parse result from the instance.
  std::optional<QJsonObject> QRCodeParseResult;
};
