#pragma once
// Typing and sending in the open chat, the way the user does it. The program's side: the chat
// view the main window opened (OpenChat), its input holding a text, Return sent to the input as
// a key press; timed until the sent message's row is in the view's rows and the view has painted
// it. The bare side: a QPlainTextEdit holding the same text, whose Return stores the row with one
// prepared INSERT on a keyed SQLCipher connection to its own copy of the account's file, lays the
// text out with QTextLayout and paints the list's screen with it at the bottom.
#include <sqlite3.h>

#include <QString>
#include <optional>

class IMViewController;
class QPlainTextEdit;

namespace bench {

class BareMessageList;

class SendFromInput {
 public:
  explicit SendFromInput(IMViewController& chat) : chat_(chat) {}
  // One send of `text`; seconds from the key press to the painted row, nullopt with error()
  // when the row did not come or is not the typed text.
  std::optional<double> sendOnce(const QString& text);
  const QString& error() const { return error_; }

 private:
  IMViewController& chat_;
  QString error_;
};

// The bare side's input and list, storing into its own copy of the account's database file, so
// that neither side's commits make the other's connections drop their page caches.
class BareSend {
 public:
  BareSend(BareMessageList& list, int width, int height) : list_(list), width_(width), height_(height) {}
  ~BareSend();
  bool open(const QString& path, const QByteArray& passPhrase, qint64 roomId, const QString& account);
  std::optional<double> sendOnce(const QString& text);
  const QString& error() const { return error_; }

 private:
  BareMessageList& list_;
  int width_;
  int height_;
  qint64 roomId_ = 0;
  QString account_;
  QString copy_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  QPlainTextEdit* edit_ = nullptr;
  QString error_;
};

}  // namespace bench
