#pragma once
// The emoji folder's files. Emoji names come from a downloaded document, so a name becomes a
// file only when it is a plain name of letters, digits, "_", "-" and inner dots that stays inside
// the folder; a file is written under a temporary name and moved into place without replacing
// one that exists, so a failed write leaves nothing and a file is never half there.
#include <QByteArray>
#include <QString>
#include <functional>

namespace emoji {

class EmojiFiles {
 public:
  // Longest name taken (the ".gif" comes on top).
  static constexpr int kMaxNameLength = 100;

  // Whether the name may name a file of the emoji folder.
  static bool isSafeName(const QString& name);
  // `folder`/`name`.gif; a null QString for a name that is not safe or would leave the folder.
  static QString destinationForName(const QString& folder, const QString& name);

  enum class WriteResult { Written, AlreadyThere, Failed };
  // Writes the data as a new file at `path` (see the top). `error` gets the failure's text.
  static WriteResult writeNewFile(const QString& path, const QByteArray& data, QString* error = nullptr);
};

// The downloader's and picker's trace lines, logged at debug level unless a test takes them.
class EmojiConsole {
 public:
  static void write(const QString& line);
  // An empty writer goes back to the log.
  static void setWriter(std::function<void(const QString&)> writer);
};

}  // namespace emoji
