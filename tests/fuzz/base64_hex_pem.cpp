// Key texts and digests: PEM and bare Base64 key bodies, hex text to bytes and back, the text
// digests, and the key-table lookup by account name, all on the input as text.
//
// Properties checked: hex of bytes reads back to the same bytes; a hex text gives one byte per
// pair; each digest has its length; a PEM text made from a body, stripped and made again, is
// the same text.
#include "FuzzSupport.h"
#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"
#include "core/crypto/RsaKeyText.h"

namespace {

bool isHex(const QString& text, qsizetype length, bool upper) {
  if (text.size() != length) return false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool letter = upper ? (u >= u'A' && u <= u'F') : (u >= u'a' && u <= u'f');
    if (!letter && !(u >= u'0' && u <= u'9')) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzzsupport::bytes(data, size);
  const QString text = fuzzsupport::text(data, size);
  using Pair = DNMRRSACryptorKeyPair;

  const QString hex = HashKey::dataToHexString(bytes);
  FUZZ_CHECK(crypto::hexToBytes(hex) == bytes);
  FUZZ_CHECK(crypto::hexToBytes(text).size() == text.size() / 2);

  FUZZ_CHECK(isHex(crypto::sha1(text), 40, false));
  FUZZ_CHECK(isHex(crypto::sha224(text), 56, false));
  FUZZ_CHECK(isHex(crypto::sha256(text), 64, false));
  FUZZ_CHECK(isHex(crypto::sha384(text), 96, false));
  FUZZ_CHECK(isHex(crypto::sha512(text), 128, false));
  FUZZ_CHECK(isHex(HashKey::md5(text), 32, true));
  HashKey::getTxtNum(text);
  const QString groupKey = HashKey::getGroupAESByAccountName(text);
  FUZZ_CHECK(groupKey.isNull() || isHex(groupKey, 64, false));

  const QString privateBody = Pair::clearFormatePrivateKey(text);
  const QString publicBody = Pair::clearFormatePublicKey(text);
  Pair::strippedKey(text, QStringLiteral("-----BEGIN"), QStringLiteral("-----END"));
  const QString privatePem = Pair::getPemFormatePrivateKey(text);
  const QString publicPem = Pair::getX509FormatePublicKey(text);
  FUZZ_CHECK(privatePem.startsWith(QLatin1String(crypto::kRsaPrivateKeyBegin)) &&
             privatePem.endsWith(QLatin1String(crypto::kRsaPrivateKeyEnd)));
  FUZZ_CHECK(Pair::getPemFormatePrivateKey(Pair::clearFormatePrivateKey(privatePem)) == privatePem);
  FUZZ_CHECK(Pair::getX509FormatePublicKey(Pair::clearFormatePublicKey(publicPem)) == publicPem);
  Pair::getPemFormatePrivateKey(privateBody);
  Pair::getX509FormatePublicKey(publicBody);
  // The bots' form wraps the same body the flat form carries.
  const QString botPem = Pair::getX509FormatePublicKeyForGetBot(text);
  FUZZ_CHECK(Pair::getX509FormatePublicKey(Pair::clearFormatePublicKey(botPem)) == publicPem);
  return 0;
}
