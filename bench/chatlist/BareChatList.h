#pragma once
// The baseline of the chat-list benchmark: the "All" list read with the sqlite3 C API straight
// from the keyed account file (opened and keyed as the access layer does it, with the page cache
// of the program's write connection), every statement the rows need run once in one read
// transaction, prepared once and reused, rows read by column into plain structs and put in the
// list's order; then painted as plain text lines.
#include <QImage>
#include <QString>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace bench {

// One row of the list: kind 0 a room, 1 a group (chatlist::RowKind).
struct BareRow {
  int kind = 0;
  qint64 id = 0;
  bool favorite = false;
  std::optional<double> draftTime;
  std::optional<double> lastTime;
  qint64 badge = 0;
  QString name;
  QString preview;
  bool hasLastMessage = false;
};

struct BareOptions {
  bool disableDraftSync = false;
  bool withUndecrypted = false;  // unread counts include rows not decrypted yet
};

class BareChatList {
 public:
  BareChatList();
  ~BareChatList();
  BareChatList(const BareChatList&) = delete;
  BareChatList& operator=(const BareChatList&) = delete;

  // sqlite3_open_v2, sqlite3_key with the pass phrase's bytes right after, the busy time-out,
  // the write connection's page cache, and a first read.
  bool open(const QString& path, const QByteArray& passPhrase);
  void close();
  const std::string& error() const { return error_; }

  // The rows of "All" for the account, in display order; false when a statement failed.
  bool load(const QString& account, const BareOptions& options, std::vector<BareRow>& rows);

  // The first `count` rows as text lines (name, time, preview, unread count) into the image.
  static void paint(const std::vector<BareRow>& rows, int count, QImage& image);

  class Statement;

 private:
  Statement* prepare(const char* sql);
  bool fail(const char* what);

  sqlite3* db_ = nullptr;
  std::string error_;
  std::unordered_map<const char*, Statement*> cache_;  // keyed by the statement constant itself
};

}  // namespace bench
