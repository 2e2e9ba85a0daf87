// The key-sync archive from the user's other device, opened with a fixed password: the input
// as the archive text (Base64 of a zip) and, Base64-encoded here, as the zip's own bytes, so
// that both archive texts and bare zip files serve as seeds. The document found is read as the
// import reads it (JSON; the scrambled private key put back in order), and the input itself
// goes through the unscrambling too.
//
// Property checked: a document that opened packs and opens again to the same text.
#include <QJsonDocument>
#include <QJsonObject>

#include "FuzzSupport.h"
#include "core/crypto/HashKey.h"
#include "core/foundation/MiscUtil.h"

namespace {

const QString kPassword = QStringLiteral("482913");

void readDocument(const QString& document) {
  if (document.isNull()) return;
  const QJsonDocument json = MiscUtil::receiveJson(document);
  const QJsonValue scrambled = json.object().value(QStringLiteral("pri_key"));
  if (scrambled.isString()) HashKey::deHashRSAPriKey(scrambled.toString());
  const QString packed = HashKey::getZipCompressString(document, kPassword);
  FUZZ_CHECK(!packed.isNull());
  FUZZ_CHECK(HashKey::getZipUnCompressString(packed, kPassword) == document);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzzsupport::bytes(data, size);
  readDocument(HashKey::getZipUnCompressString(QString::fromLatin1(bytes), kPassword));
  readDocument(HashKey::getZipUnCompressString(QString::fromLatin1(bytes.toBase64()), kPassword));
  HashKey::deHashRSAPriKey(fuzzsupport::text(data, size));
  return 0;
}
