#pragma once
// The bare side of the message list benchmark: the same page queries run with the sqlite3 C API
// on a second connection keyed the same way, and the texts laid out once each with QTextLayout
// and painted as plain rounded bubbles into an image the size of the screen. No models, items,
// cells or list: the least work that puts the same messages on screen. The group case gives its
// rows a sender's name and, for pictures, the decoded picture (bench/messagelist/BareGroupList.h).
#include <sqlite3.h>

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

namespace bench {

struct BarePageRow {
  qint64 id = 0;
  QString owner;
  QString text;  // the payload's "msg"
  // A group's incoming row shows its sender's name above the bubble; empty: none.
  QString name;
  // A picture row's decoded picture, drawn scaled to `pictureSize` in place of the text.
  QImage picture;
  QSizeF pictureSize;
};

// The kinds the page queries leave out and the undecrypted ones they keep (Chat's constants).
inline constexpr int kBareTypePin = 30;
inline constexpr int kBareTypeReaction = 200;

// Binds the values of the record's page query (ChatRoom's or GroupInfo's, with or without the
// rows not decrypted yet): the room or group, the kinds, the count and the offset.
void bindPageValues(sqlite3_stmt* s, qint64 scope, int offset, int count, bool withUndecrypted);
// The index of the statement's column of that name; -1 without one.
int columnOf(sqlite3_stmt* s, const char* name);

class BareWallpaper;

class BareMessageList {
 public:
  BareMessageList(int width, int height, QString account);
  ~BareMessageList();

  bool open(const QString& path, const QByteArray& passPhrase);
  // One page of the room, newest first, as the program's page query orders it.
  bool readPage(qint64 roomId, int offset, int count, bool withUndecrypted, std::vector<BarePageRow>& rows);

  // Lays the rows out (newest first, as read) above the rows already there, keeping what is on
  // screen in place.
  void addOlder(const std::vector<BarePageRow>& newestFirst);
  // Lays one new row out below the others.
  void addNewest(const BarePageRow& row);
  void scrollToEnd();
  // Moves the visible top by dy (negative: towards older rows), within the content.
  void scrollBy(double dy);
  double visibleTop() const { return top_; }
  int rowCount() const { return static_cast<int>(rows_.size()); }
  // The first row on screen (0 when there are none).
  int topRow() const;
  // Paints the visible rows into the screen image, over the wallpaper when one is given (the
  // chat views show one; the list alone in the one-to-one scroll shows none), else over white.
  void paint(QImage& screen) const;
  void setWallpaper(BareWallpaper* wallpaper) { wallpaper_ = wallpaper; }

  const QString& error() const { return error_; }

 private:
  struct Row {
    qint64 id = 0;
    bool own = false;
    std::unique_ptr<QTextLayout> layout;
    std::unique_ptr<QTextLayout> name;
    double nameHeight = 0;
    QImage picture;
    QSizeF pictureSize;
    double textWidth = 0;
    double height = 0;
  };

  Row layOut(const BarePageRow& row) const;

  int width_;
  int height_;
  QString account_;
  QFont font_;
  QFont nameFont_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* page_ = nullptr;
  sqlite3_stmt* pageWithUndecrypted_ = nullptr;
  // Oldest first, with the top of each row.
  std::vector<Row> rows_;
  std::vector<double> tops_;
  double contentHeight_ = 0;
  double top_ = 0;
  BareWallpaper* wallpaper_ = nullptr;
  QString error_;
};

}  // namespace bench
