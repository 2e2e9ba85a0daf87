/*
 * Turns plain text into Base64 text and back through a key and IV built from picked SHA-1 hex
 * digits, and separately makes X25519 keys, shared secrets and HKDF output. Both cipher directions
 * take a Cipher holding two digit tables, derive the same key and IV through keyAndIv, and share
 * one AES routine. Encoding encrypts before the Base64 step and decoding undoes these in reverse
 * order. No state is kept between calls, and failures come back as nullopt or false.
 */
#pragma once
// The bare library calls that do the message cipher's and the post-quantum derivation's work:
// OpenSSL AES-256-CBC with the four SHA-1 digests of the key/IV derivation, X25519 and HKDF. The
// benchmarks measure the program's layers against these.
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <QVariantList>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Deployment.h"

namespace bare {

using Table = std::vector<std::pair<int, int>>;

// The selection tables as the deployment ships them (read once; the cipher's cost is the digests
// and the AES, not the settings lookup).
inline std::optional<Table> table(const char* setting, size_t count) {
  const QVariantList rows = platform::Deployment::objectForKey(QString::fromLatin1(setting)).toList();
  // The count is checked because pick writes one byte for every two entries: 64 entries fill the
  // 32 key bytes and 32 entries fill the 16 IV bytes.
  if (static_cast<size_t>(rows.size()) != count) return std::nullopt;
  Table t;
  for (const QVariant& row : rows) {
    const QVariantList pair = row.toList();
    if (pair.size() != 2) return std::nullopt;
    const int digest = pair[0].toInt();
    const int position = pair[1].toInt();
    // These bounds keep later indexing inside digests[4][40]: four digests, each 20 bytes long and
    // so 40 hex digits. One pair out of range rejects the whole table.
    if (digest < 0 || digest > 3 || position < 0 || position >= 40) return std::nullopt;
    t.emplace_back(digest, position);
  }
  return t;
}

// keyDigits must hold 64 entries and ivDigits 32, since keyAndIv writes into fixed buffers sized
// for that and takes the lengths from the tables.
struct Cipher {
  Table keyDigits;
  Table ivDigits;
};

// Expects a hex digit; anything outside 0-9 and a-f is treated as an upper-case letter without a
// check.
inline int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// The four SHA-1 digests of (16 key characters + 10 content-key characters), their hex digits
// picked by the tables, and the picked hex turned to bytes: 32 key bytes, 16 IV bytes.
inline bool keyAndIv(const Cipher& c, const std::string& key, const std::string& contentKey, unsigned char outKey[32],
                     unsigned char outIv[16]) {
  static const char* const kHex = "0123456789abcdef";
  char digests[4][40];
  for (int i = 0; i < 4; ++i) {
    char input[26];
    // Round i reads its own slice, so the last one takes key bytes 48 to 63 and content-key bytes
    // 30 to 39. The key must therefore have at least 64 bytes and the content key at least 40.
    std::memcpy(input, key.data() + i * 16, 16);
    std::memcpy(input + 16, contentKey.data() + i * 10, 10);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(input, sizeof input, md, &length, EVP_sha1(), nullptr) != 1 || length != 20) return false;
    for (int b = 0; b < 20; ++b) {
      digests[i][2 * b] = kHex[md[b] >> 4];
      digests[i][2 * b + 1] = kHex[md[b] & 0xf];
    }
  }
  auto pick = [&digests](const Table& t, unsigned char* out) {
    // Entry j gives the high four bits and entry j + 1 the low four: picked digits 'a' and '7'
    // become 10 << 4 | 7, or 0xa7.
    for (size_t j = 0; j + 1 < t.size(); j += 2)
      out[j / 2] = static_cast<unsigned char>(hexValue(digests[t[j].first][t[j].second]) << 4 |
                                              hexValue(digests[t[j + 1].first][t[j + 1].second]));
  };
  pick(c.keyDigits, outKey);
  pick(c.ivDigits, outIv);
  return true;
}

inline std::optional<std::string> aes(const std::string& input, const unsigned char key[32], const unsigned char iv[16],
                                      bool encrypt) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (!ctx) return std::nullopt;
  // One extra block leaves room for the padding: 32 bytes of input encrypt to 48. The string is
  // cut to the real length at the end.
  std::string out(input.size() + 16, '\0');
  int written = 0;
  int last = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  // The final step writes after the bytes already produced. When decrypting, it also checks the
  // padding, so a wrong key usually ends here as a failure.
  const bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
                  EVP_CipherUpdate(ctx, o, &written, reinterpret_cast<const unsigned char*>(input.data()),
                                   static_cast<int>(input.size())) == 1 &&
                  EVP_CipherFinal_ex(ctx, o + written, &last) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return std::nullopt;
  out.resize(static_cast<size_t>(written + last));
  return out;
}

inline std::optional<std::string> encode(const Cipher& c, const std::string& plain, const std::string& key,
                                         const std::string& contentKey) {
  unsigned char k[32];
  unsigned char iv[16];
  if (!keyAndIv(c, key, contentKey, k, iv)) return std::nullopt;
  const std::optional<std::string> sealed = aes(plain, k, iv, true);
  if (!sealed) return std::nullopt;
  // Base64 makes 4 characters from each started group of 3 bytes, plus a terminating zero: 32
  // sealed bytes need 44 + 1. The returned length leaves out that zero, so the resize drops it.
  std::string text(4 * ((sealed->size() + 2) / 3) + 1, '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                      reinterpret_cast<const unsigned char*>(sealed->data()), static_cast<int>(sealed->size()));
  text.resize(static_cast<size_t>(n));
  return text;
}

inline std::optional<std::string> decode(const Cipher& c, const std::string& text, const std::string& key,
                                         const std::string& contentKey) {
  unsigned char k[32];
  unsigned char iv[16];
  if (!keyAndIv(c, key, contentKey, k, iv) || text.size() % 4 != 0) return std::nullopt;
  // The buffer is sized before padding is taken off: 44 characters give 33 bytes, and one '='
  // brings that down to the 32 that were sealed. Without the correction AES would get a length
  // that is not a whole number of blocks.
  std::string sealed(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(sealed.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding's zero bytes.
  for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --n;
  sealed.resize(static_cast<size_t>(n));
  return aes(sealed, k, iv, false);
}

// Owns its key and frees it on every return path; freeing null is harmless. Copying one would free
// the same key twice.
struct Pkey {
  EVP_PKEY* p = nullptr;
  ~Pkey() { EVP_PKEY_free(p); }
};

inline bool x25519Keypair(unsigned char pub[32], unsigned char priv[32]) {
  Pkey key{EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519")};
  size_t pubLength = 32;
  size_t privLength = 32;
  // The lengths go in as buffer capacity and come back as bytes written, hence the comparison with
  // 32 after the calls.
  return key.p && EVP_PKEY_get_raw_public_key(key.p, pub, &pubLength) == 1 &&
         EVP_PKEY_get_raw_private_key(key.p, priv, &privLength) == 1 && pubLength == 32 && privLength == 32;
}

inline bool x25519(const unsigned char priv[32], const unsigned char peerPub[32], unsigned char out[32]) {
  Pkey own{EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, priv, 32)};
  Pkey peer{EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peerPub, 32)};
  if (!own.p || !peer.p) return false;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, own.p, nullptr);
  size_t length = 32;
  const bool ok = ctx && EVP_PKEY_derive_init(ctx) == 1 && EVP_PKEY_derive_set_peer(ctx, peer.p) == 1 &&
                  EVP_PKEY_derive(ctx, out, &length) == 1 && length == 32;
  EVP_PKEY_CTX_free(ctx);
  return ok;
}

// Runs extract and expand in one call, as no mode is set, and fills exactly 32 bytes.
inline bool hkdf(const std::string& ikm, const std::string& salt, const std::string& info, unsigned char out[32]) {
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  EVP_KDF_CTX* ctx = kdf ? EVP_KDF_CTX_new(kdf) : nullptr;
  char digest[] = "SHA256";
  // The parameters point at the caller's strings rather than copying them, so these must stay
  // alive until the derivation returns. Size 0 for the digest name means its length is taken from
  // the terminating zero.
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char*>(ikm.data()), ikm.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(salt.data()), salt.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info.data()), info.size()),
      OSSL_PARAM_construct_end()};
  const bool ok = ctx && EVP_KDF_derive(ctx, out, 32, params) == 1;
  EVP_KDF_CTX_free(ctx);
  EVP_KDF_free(kdf);
  return ok;
}

}  // namespace bare
