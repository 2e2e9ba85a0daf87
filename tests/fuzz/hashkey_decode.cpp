// Decryption by code: the first byte of the input is the payload's hash type (as a signed
// number), the rest the "hash_content" text as it arrives; both decryptions run under a fixed
// message key and the post-quantum content key of the deployment the program is built with.
//
// Properties checked: the codes of the derived key and IV (2, 6, 10) decrypt exactly as the
// code-free form does; and a text that decrypted encrypts under the same code to a text that
// decrypts to it again.
#include "FuzzSupport.h"
#include "core/crypto/HashKey.h"

namespace {

const QString kKey = QStringLiteral("98751086269be85381d2ed3c02224ac8bbaa9a379560d1531433ff10c4983da5");

bool isDerivedCode(int code) {
  return code == 2 || code == 6 || code == 10;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const QString contentKey = HashKey::pqHashContentKey();
  if (size == 0 || contentKey.size() != 40) return 0;
  const int code = static_cast<signed char>(data[0]);
  const QString cipher = fuzzsupport::text(data + 1, size - 1);

  const QString byCode = HashKey::decodeStr(cipher, contentKey, kKey, code);
  const QString codeFree = HashKey::decodeStr(cipher, contentKey, kKey);
  if (isDerivedCode(code)) FUZZ_CHECK(byCode == codeFree && byCode.isNull() == codeFree.isNull());

  if (!byCode.isNull()) {
    const QString again = HashKey::encodeStr(byCode, kKey, contentKey, code);
    FUZZ_CHECK(!again.isNull());
    FUZZ_CHECK(HashKey::decodeStr(again, contentKey, kKey, code) == byCode);
  }
  if (!codeFree.isNull()) {
    const QString again = HashKey::encodeStr(codeFree, kKey, contentKey, 10);
    FUZZ_CHECK(HashKey::decodeStr(again, contentKey, kKey) == codeFree);
  }
  return 0;
}
