#pragma once
// The one-to-one floor of the receive benchmark, in plain C++ on the sqlite3 C API and OpenSSL:
// per page, in one transaction, the peer's per-peer key and post-quantum secrets read once; per
// envelope the key (HKDF for the post-quantum ones), the key and IV digests, base64 and
// AES-256-CBC, the decrypted text inserted as the row's shown text; the room's last message set
// once. No Qt type, JSON parse or text conversion between the envelope and the row.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../common/BareCrypto.h"
#include "ReceiveSupport.h"

namespace receivebench {

// One fetched envelope as the floor takes it: the record's fields, taken out when the page was
// read (the program's record has them taken out at the same point).
struct PlainEnvelope {
  std::string sealed;      // base64 of the AES output
  std::string contentKey;  // the envelope's 40 hex digits
  int code = 0;            // 10 hybrid post-quantum, 2 per-peer key
  int64_t keyId = 0;
  int64_t id = 0;
  std::string time;  // the sender's times, texts of milliseconds
  std::string sendTime;
  std::string uuid;
  int64_t globalId = 0;
  int64_t serverTime = 0;  // milliseconds
  int64_t topicSequenceId = 0;
};

// The peer the floor receives from: its room, name and the ids of its two keys.
struct PlainPeer {
  std::string name;
  int64_t roomId = 0;
  int64_t contactId = 0;
  int64_t perPeerKeyId = 0;
  int64_t pqVersion = 0;  // own version + the peer's, as the envelopes name it
};

class PlainFloor {
 public:
  PlainFloor(sqlite3* db, const bare::Cipher& cipher, PlainPeer peer);
  ~PlainFloor();
  PlainFloor(const PlainFloor&) = delete;
  PlainFloor& operator=(const PlainFloor&) = delete;
  bool ok() const { return ok_; }
  // Envelopes [first, last) in one transaction; each stored row appended to `announced` with its
  // shown text. False, with the failing step in `error`, when a step failed.
  bool runPage(const PlainEnvelope* first, const PlainEnvelope* last, std::vector<Announced>& announced,
               std::string& error);

 private:
  bool readKeys(std::string& error);
  bool decrypt(const PlainEnvelope& e, std::string& plain);

  sqlite3* db_;
  bare::Cipher cipher_;
  PlainPeer peer_;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* perPeerKey_ = nullptr;
  sqlite3_stmt* pqKey_ = nullptr;
  sqlite3_stmt* lastMessage_ = nullptr;
  EVP_KDF* kdf_ = nullptr;
  EVP_CIPHER_CTX* aes_ = nullptr;
  bool ok_ = false;
  std::string perPeerKeyText_;  // 64 hex digits
  std::string ikm_;             // the two post-quantum secrets' bytes
  std::string key_;             // the envelope's key, 64 hex digits
  std::string sealedBytes_;
};

}  // namespace receivebench
