/*
 * Decrypts a peer's envelopes and stores them with direct SQLite and OpenSSL calls, one
 * transaction per page. The constructor prepares the statements and binds what stays the same;
 * runPage then takes the write lock, reads the keys, decrypts and inserts each envelope, updates
 * the room and commits. Statements, cipher context and key buffers are reused between envelopes
 * and pages, so an object can work on only one page at a time. The connection must stay open until
 * the destructor has finalized the statements.
 */
#include "PlainFloor.h"

#include <cstdlib>

#include "../database/Statements.h"

namespace receivebench {
namespace {

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return nullptr;
  return stmt;
}

// For statements that return no rows: a row counts as failure just as an error does. The reset
// comes in both cases, so the statement can be bound and stepped again.
bool stepDone(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  return rc == SQLITE_DONE;
}

// SQLITE_STATIC makes SQLite keep the pointer without copying, so the string must stay alive and
// unchanged until the statement has been stepped or the parameter bound anew.
void bindText(sqlite3_stmt* stmt, int n, const std::string& text) {
  sqlite3_bind_text(stmt, n, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Base64 to bytes into `out` (reused); false when the text is not base64.
bool fromBase64(const char* text, size_t size, std::string& out) {
  if (size % 4 != 0) return false;
  out.resize(size / 4 * 3);
  // Each 4 characters decode to 3 bytes, padding included: "QUI=" first gives 3, and the one '='
  // taken off below leaves 2.
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(text),
                          static_cast<int>(size));
  if (n < 0) return false;
  // EVP_DecodeBlock counts the padding's zero bytes.
  for (size_t i = size; i > 0 && text[i - 1] == '='; --i) --n;
  out.resize(static_cast<size_t>(n));
  return true;
}

// Columns of the insert the floor binds once: the same on every received row of this peer.
enum Column {
  // SQLite numbers parameters from 1, and these values run on without gaps in the order of the
  // insert's placeholders. A name added or moved here shifts all those after it, so the statement
  // has to change with it.
  kStatus = 1,
  kReadCount,
  kOwner,
  kMsg,
  kRoom,
  kTime,
  kMsgType,
  kDuedate,
  kTrId,
  kShow,
  kTrTime,
  kHashType,
  kHashId,
  kHashContentKey,
  kFromDevice,
  kSendTime,
  kEdited,
  kGlobalId,
  kServerTime,
  kReadToDelete,
  kBurnTime,
  kFromUuid,
  kPlayStatus,
  kFeedback,
  kNoteType,
  kUniqueId,
  kTopicSequenceId,
};

}  // namespace

PlainFloor::PlainFloor(sqlite3* db, const bare::Cipher& cipher, PlainPeer peer)
    : db_(db), cipher_(cipher), peer_(std::move(peer)) {
  begin_ = prepare(db, "BEGIN IMMEDIATE");
  commit_ = prepare(db, "COMMIT");
  insert_ = prepare(db, bench::sql::kInsertChat);
  perPeerKey_ = prepare(db, "SELECT key FROM ContactKey WHERE contact_id=? AND hash_type=2 AND hash_id=?");
  pqKey_ = prepare(db, "SELECT ecdh_secret, kem_secret FROM ContactPQKey WHERE contact_name=? AND pq_key_version=?");
  lastMessage_ = prepare(db, "UPDATE ChatRoom SET last_update_time = ?, last_msg_id = ? WHERE id = ?");
  kdf_ = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  aes_ = EVP_CIPHER_CTX_new();
  ok_ = begin_ && commit_ && insert_ && perPeerKey_ && pqKey_ && lastMessage_ && kdf_ && aes_;
  if (!ok_) return;
  // What every row of this peer's envelopes carries alike is bound once; a reset keeps bindings.
  sqlite3_bind_int64(insert_, kStatus, 2);
  sqlite3_bind_int64(insert_, kReadCount, 0);
  // The binding points into peer_.name, as does the one on pqKey_ below, so the member must not
  // change while the statements are in use.
  bindText(insert_, kOwner, peer_.name);
  sqlite3_bind_int64(insert_, kRoom, peer_.roomId);
  sqlite3_bind_int64(insert_, kMsgType, 0);
  sqlite3_bind_int64(insert_, kShow, 1);
  sqlite3_bind_int64(insert_, kFromDevice, 1);
  sqlite3_bind_int64(insert_, kReadToDelete, 0);
  sqlite3_bind_int64(insert_, kPlayStatus, 1);
  for (int column : {kEdited, kBurnTime, kFeedback, kNoteType, kUniqueId}) sqlite3_bind_null(insert_, column);
  sqlite3_bind_int64(perPeerKey_, 1, peer_.contactId);
  sqlite3_bind_int64(perPeerKey_, 2, peer_.perPeerKeyId);
  bindText(pqKey_, 1, peer_.name);
  sqlite3_bind_int64(pqKey_, 2, peer_.pqVersion);
  sqlite3_bind_int64(lastMessage_, 3, peer_.roomId);
  // The derived-key branch of decrypt writes its digits by index without resizing, so key_ must
  // already hold 64 characters.
  key_.resize(64);
}

PlainFloor::~PlainFloor() {
  // Finalizing or freeing a null pointer does nothing, so this also cleans up after a constructor
  // that got only some of its handles.
  for (sqlite3_stmt* stmt : {begin_, commit_, insert_, perPeerKey_, pqKey_, lastMessage_}) sqlite3_finalize(stmt);
  EVP_KDF_free(kdf_);
  EVP_CIPHER_CTX_free(aes_);
}

// The peer's two keys, once a page: the per-peer key's hex text and the post-quantum secrets'
// bytes (stored as base64).
bool PlainFloor::readKeys(std::string& error) {
  if (sqlite3_step(perPeerKey_) != SQLITE_ROW) {
    sqlite3_reset(perPeerKey_);
    error = "the per-peer key";
    return false;
  }
  // Copied before the reset, because the column's memory belongs to SQLite and ends with it.
  perPeerKeyText_.assign(reinterpret_cast<const char*>(sqlite3_column_text(perPeerKey_, 0)),
                         static_cast<size_t>(sqlite3_column_bytes(perPeerKey_, 0)));
  sqlite3_reset(perPeerKey_);
  std::string kem;
  const bool found = sqlite3_step(pqKey_) == SQLITE_ROW &&
                     fromBase64(reinterpret_cast<const char*>(sqlite3_column_text(pqKey_, 0)),
                                static_cast<size_t>(sqlite3_column_bytes(pqKey_, 0)), ikm_) &&
                     fromBase64(reinterpret_cast<const char*>(sqlite3_column_text(pqKey_, 1)),
                                static_cast<size_t>(sqlite3_column_bytes(pqKey_, 1)), kem);
  sqlite3_reset(pqKey_);
  if (!found) {
    error = "the post-quantum key";
    return false;
  }
  // The order is part of the key material: the ecdh_secret bytes first, then the kem_secret bytes.
  // Swapped, they would derive a different key.
  ikm_ += kem;
  return true;
}

// Picks the key text by the envelope's code, turns it with the content key into an AES key and IV,
// and decrypts. Code 10 derives a key per envelope, with the content key as salt; other codes use
// the per-peer key that readKeys left, so readKeys must have run.
bool PlainFloor::decrypt(const PlainEnvelope& e, std::string& plain) {
  if (e.code == 10) {
    // The derived key is used as its 64 hex digits, as the per-peer key is stored.
    static const char* const kHex = "0123456789abcdef";
    unsigned char derived[32];
    char info[] = "key_version1";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>("SHA256"), 0),
                           OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, ikm_.data(), ikm_.size()),
                           OSSL_PARAM_construct_octet_string(
                               OSSL_KDF_PARAM_SALT, const_cast<char*>(e.contentKey.data()), e.contentKey.size()),
                           OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info, sizeof info - 1),
                           OSSL_PARAM_construct_end()};
    EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf_);
    const bool derivedOk = ctx && EVP_KDF_derive(ctx, derived, sizeof derived, params) == 1;
    EVP_KDF_CTX_free(ctx);
    if (!derivedOk) return false;
    for (int b = 0; b < 32; ++b) {
      // The high half of the byte comes first: 0x3f becomes '3' and then 'f'.
      key_[static_cast<size_t>(2 * b)] = kHex[derived[b] >> 4];
      key_[static_cast<size_t>(2 * b + 1)] = kHex[derived[b] & 0xf];
    }
  } else {
    key_ = perPeerKeyText_;
  }
  unsigned char key[32];
  unsigned char iv[16];
  if (!bare::keyAndIv(cipher_, key_, e.contentKey, key, iv) ||
      !fromBase64(e.sealed.data(), e.sealed.size(), sealedBytes_))
    return false;
  // Leaves a spare block for the decryption and is cut to the real length at the end. A 20-byte
  // text sealed as 32 bytes gets a 48-byte buffer; the update writes 16 bytes, the final call 4.
  plain.resize(sealedBytes_.size() + 16);
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  int written = 0;
  int last = 0;
  if (EVP_DecryptInit_ex(aes_, EVP_aes_256_cbc(), nullptr, key, iv) != 1 ||
      EVP_DecryptUpdate(aes_, out, &written, reinterpret_cast<const unsigned char*>(sealedBytes_.data()),
                        static_cast<int>(sealedBytes_.size())) != 1 ||
      EVP_DecryptFinal_ex(aes_, out + written, &last) != 1)
    return false;
  plain.resize(static_cast<size_t>(written + last));
  return true;
}

bool PlainFloor::runPage(const PlainEnvelope* first, const PlainEnvelope* last, std::vector<Announced>& announced,
                         std::string& error) {
  // The write lock at once, as the program's units take it: a deferred transaction that read
  // first fails its first insert outright ("database is locked") when another connection of the
  // file, such as its search indexer, committed meanwhile; the busy time-out does not cover that.
  if (!stepDone(begin_)) {
    error = "the transaction's start";
    return false;
  }
  // Read inside the transaction, so the keys and the inserts see the same state of the file. A
  // failure skips the loop but still reaches the commit, which releases the lock.
  bool ok = readKeys(error);
  double lastTime = 0;
  int64_t lastRow = 0;
  for (const PlainEnvelope* e = first; ok && e != last; ++e) {
    std::string text;
    // An envelope that does not decrypt is passed over without failing the page, so `announced`
    // can be shorter than the page.
    if (!decrypt(*e, text)) continue;
    const double serverTime = static_cast<double>(e->serverTime) / 1000.0;
    const double time = std::strtod(e->time.c_str(), nullptr) / 1000.0;
    bindText(insert_, kMsg, text);
    sqlite3_bind_double(insert_, kTime, time);
    // Milliseconds were divided down to seconds before the addition: 1700000000000 gives a server
    // time of 1700000000.0 and 2961440000.0 here.
    sqlite3_bind_double(insert_, kDuedate, serverTime + 1261440000.0);
    sqlite3_bind_int64(insert_, kTrId, e->id);
    sqlite3_bind_double(insert_, kTrTime, time);
    sqlite3_bind_int64(insert_, kHashType, e->code);
    sqlite3_bind_int64(insert_, kHashId, e->keyId);
    bindText(insert_, kHashContentKey, e->contentKey);
    sqlite3_bind_double(insert_, kSendTime, std::strtod(e->sendTime.c_str(), nullptr) / 1000.0);
    sqlite3_bind_int64(insert_, kGlobalId, e->globalId);
    sqlite3_bind_double(insert_, kServerTime, serverTime);
    bindText(insert_, kFromUuid, e->uuid);
    sqlite3_bind_int64(insert_, kTopicSequenceId, e->topicSequenceId);
    if (!stepDone(insert_)) {
      error = "the insert";
      ok = false;
      break;
    }
    lastRow = sqlite3_last_insert_rowid(db_);
    lastTime = serverTime;
    // The text may be moved away only now, after the insert has read it through its binding; the
    // next envelope binds its own before stepping.
    announced.push_back({e->globalId, std::move(text)});
  }
  // Zero means that no row went in, and the room then keeps its previous last message. Otherwise
  // the last stored envelope in page order counts, not the one with the latest time.
  if (ok && lastRow != 0) {
    sqlite3_bind_double(lastMessage_, 1, lastTime);
    sqlite3_bind_int64(lastMessage_, 2, lastRow);
    if (!stepDone(lastMessage_)) {
      error = "the room's last message";
      ok = false;
    }
  }
  if (!stepDone(commit_)) {
    if (ok) error = "the commit";
    // A failed commit can leave the transaction open, and the next page's BEGIN would then fail.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return ok;
}

}  // namespace receivebench
