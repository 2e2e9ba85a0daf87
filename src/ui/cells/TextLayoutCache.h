#pragma once
// Laid-out texts of the message list, kept in one bounded cache so that memory does not grow
// with the rows scrolled past: entries are keyed by their owner (an item), the width and the
// font, and the least recently painted entry leaves first. Owners keep their measured sizes, so
// a dropped layout is simply made again when its row is painted. GUI thread only.
#include <QFont>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

class QPainter;

// A text laid out at one width, painted at a top-left point, hit-tested in its own coordinates
// (origin top-left).
class LaidOutText {
 public:
  virtual ~LaidOutText() = default;
  // The used size, rounded outwards to whole points.
  virtual QSizeF size() const = 0;
  // Paints with the characters [selectionStart, selectionEnd) selected (nothing when equal).
  virtual void paint(QPainter& painter, const QPointF& topLeft, int selectionStart = 0, int selectionEnd = 0) const = 0;
  // The cursor position nearest to the point (0 ... length()).
  virtual int positionAt(const QPointF& pos) const = 0;
  // The character under the point, or -1 when the point is not on text.
  virtual int characterAt(const QPointF& pos) const = 0;
  // The link value of the character under the point; empty when it is not a link.
  virtual QString linkAt(const QPointF& pos) const = 0;
  // The text of [from, to), paragraph ends as "\n".
  virtual QString textBetween(int from, int to) const = 0;
  virtual int length() const = 0;
  // The word around a position (double clicks), as [start, end).
  virtual std::pair<int, int> wordAt(int position) const = 0;
};

class TextLayoutCache {
 public:
  static TextLayoutCache& instance();
  explicit TextLayoutCache(int capacity = 300);

  struct Key {
    const void* owner = nullptr;
    int width = 0;
    QString font;  // QFont::key() of the font laid out with
    bool operator==(const Key& o) const { return owner == o.owner && width == o.width && font == o.font; }
  };
  static Key keyFor(const void* owner, double width, const QFont& font);

  // The kept layout of the key, made with `make` when there is none; counts as painted now.
  std::shared_ptr<LaidOutText> layout(const Key& key, const std::function<std::shared_ptr<LaidOutText>()>& make);
  // The kept layout without making one or touching its age; null when not kept.
  std::shared_ptr<LaidOutText> peek(const Key& key) const;
  // Drops every layout of the owner (an item cleared or gone).
  void removeOwner(const void* owner);

  int count() const { return int(entries_.size()); }
  int capacity() const { return capacity_; }
  void setCapacity(int capacity);

 private:
  struct Entry {
    Key key;
    std::shared_ptr<LaidOutText> layout;
  };
  void trim();

  int capacity_;
  QList<Entry> entries_;  // most recently painted first
};
