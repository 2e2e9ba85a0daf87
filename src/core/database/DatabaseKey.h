#pragma once
// The raw keys of the keyed database files of this process. Keying a connection with the pass
// phrase makes SQLCipher derive the file's key (PBKDF2 over the salt at the start of the file)
// at its first statement; every connection of a file paid that again. Here it is derived once
// per file, salt and pass phrase, and connections are keyed with the raw key instead: the same
// file format, readable with the pass phrase alone. A key is held while a connection keyed with
// it is open and wiped when the last one closes; it is never logged nor written anywhere.
#include <QByteArray>
#include <QString>

namespace database {

class DatabaseKey {
 public:
  // The library's key settings for its files (SQLCipher 3: PBKDF2-HMAC-SHA1, 64,000 iterations,
  // a 32-byte key over the file's 16-byte salt).
  static constexpr int kSaltBytes = 16;
  static constexpr int kKeyBytes = 32;
  static constexpr int kIterations = 64000;

  // The text for sqlite3_key that keys a connection of the file at `path` with the raw key of
  // the pass phrase, and the handle that holds it; an empty text when the file has no salt yet
  // (a new or empty file: key it with the pass phrase, which makes its salt).
  struct Lease {
    QByteArray keyText;  // x'<64 hex digits>'
    QByteArray id;       // for release(); empty when nothing is held
  };
  static Lease acquire(const QString& path, const QByteArray& passPhrase);
  // One connection keyed with the lease's text has closed.
  static void release(const QByteArray& id);

  // The raw key of the pass phrase over the salt (kKeyBytes bytes).
  static QByteArray derive(const QByteArray& passPhrase, const QByteArray& salt);
  // The first kSaltBytes of the file; empty when it is shorter or cannot be read.
  static QByteArray readSalt(const QString& path);

  // Tests: how many keys this process has derived, and how many it holds.
  static int derivationsForTesting();
  static int heldKeysForTesting();
};

}  // namespace database
