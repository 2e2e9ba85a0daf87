// The masking step before log lines: headers, JSON values, parameter maps, request and reply
// bodies of every content type, and URLs, built from the input.
//
// Property checked: a value under a secret name, and a value shaped like a JWT under any name,
// never shows in the masked text. Each is added to what the input gives (unless the text
// shows the marker without it), so whatever the input holds around it, the marker must be
// masked.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include "FuzzSupport.h"
#include "core/api/LogMask.h"

namespace {

namespace logmask = api::logmask;

const QString kSecret = QStringLiteral("Sn7tQ2vXpL9w");
const QString kJwt = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJmdXp6In0.Zm9vYmFyYmF6cXV4");
// Names the masking promises to cover, taken in turn by nesting depth.
const QString kSecretNames[] = {QStringLiteral("password"),  QStringLiteral("token"),   QStringLiteral("hash_key"),
                                QStringLiteral("code"),      QStringLiteral("captcha"), QStringLiteral("archive"),
                                QStringLiteral("signature"), QStringLiteral("secret"),  QStringLiteral("phone"),
                                QStringLiteral("payload"),   QStringLiteral("content"), QStringLiteral("comment")};
constexpr int kSecretNameCount = sizeof(kSecretNames) / sizeof(kSecretNames[0]);

bool showsMarker(const QString& text) {
  return text.contains(kSecret) || text.contains(kJwt);
}

// `masked(plain)` is the masking of what the input gives, `masked(true)` of the same with the
// markers added: when the first shows no marker, the second must not either.
template <typename Mask>
void checkMarkersMasked(Mask masked) {
  if (showsMarker(masked(false))) return;
  FUZZ_CHECK(!showsMarker(masked(true)));
}

// The value with a marker under a secret name and a JWT under a plain one in every object.
QJsonValue withMarkers(const QJsonValue& value, int depth) {
  if (value.isObject()) {
    QJsonObject out;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) out.insert(it.key(), withMarkers(it.value(), depth + 1));
    out.insert(kSecretNames[depth % kSecretNameCount], kSecret);
    out.insert(QStringLiteral("note"), kJwt);
    return out;
  }
  if (value.isArray()) {
    QJsonArray out;
    for (const QJsonValue& item : value.toArray()) out.append(withMarkers(item, depth + 1));
    out.append(kJwt);
    return out;
  }
  return value;
}

QByteArray jsonBytes(const QJsonValue& value) {
  return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                         : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// "name: value" lines of the input as a header map.
api::HeaderMap headerMap(const QString& text) {
  api::HeaderMap map;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon > 0) map.insert(line.left(colon), line.mid(colon + 1).trimmed());
  }
  return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzzsupport::bytes(data, size);
  const QString text = fuzzsupport::text(data, size);

  logmask::isSecretName(text);
  for (const int type :
       {int(api::kContentJson), int(api::kContentForm), int(api::kContentText), int(api::kContentMultipart), 0})
    logmask::body(bytes, type);

  const api::HeaderMap headers = headerMap(text);
  checkMarkersMasked([&](bool marked) {
    api::HeaderMap map = headers;
    if (marked) {
      map.insert(QStringLiteral("Authorization"), kSecret);
      map.insert(QStringLiteral("X-Fuzz-Note"), kJwt);
    }
    return logmask::headers(map);
  });

  // Form and text bodies, and URLs: the input's pairs with marked pairs after them.
  const QString pairs = QStringLiteral("&token=") + kSecret + QStringLiteral("&n=") + kJwt;
  for (const int type : {api::kContentForm, api::kContentText}) {
    checkMarkersMasked([&](bool marked) { return logmask::body(marked ? bytes + pairs.toUtf8() : bytes, type); });
  }
  checkMarkersMasked([&](bool marked) {
    return logmask::url(QStringLiteral("https://127.0.0.1:8443/brisvane/x?") + text + (marked ? pairs : QString()));
  });

  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError) return 0;
  const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
  const QJsonValue marked = withMarkers(value, 0);
  checkMarkersMasked([&](bool m) { return logmask::json(m ? marked : value); });
  checkMarkersMasked([&](bool m) { return logmask::body(jsonBytes(m ? marked : value), api::kContentJson); });
  if (document.isObject()) {
    checkMarkersMasked([&](bool m) {
      return logmask::params(m ? marked.toObject().toVariantMap() : document.object().toVariantMap());
    });
  }
  return 0;
}
