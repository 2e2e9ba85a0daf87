#pragma once
// Decoded pictures of message rows stay in memory up to a budget: when the pictures held pass it,
// the rows shown longest ago let theirs go and read them again from their files when they are
// shown next, so memory does not grow with the rows scrolled past. GUI thread only.
#include <QtGlobal>
#include <list>

namespace cells {

class PictureBudget {
 public:
  // What holds pictures: an item of a row.
  class Holder {
   public:
    virtual ~Holder();
    // Bytes of the decoded pictures it holds now.
    virtual qint64 heldPictureBytes() const = 0;
    // Lets its pictures go when it can read them again; false when it cannot (nothing let go).
    virtual bool releasePictures() = 0;

   private:
    friend class PictureBudget;
    std::list<Holder*>::iterator at_;
    bool listed_ = false;
    qint64 counted_ = 0;
  };

  explicit PictureBudget(qint64 limitBytes) : limit_(limitBytes) {}
  // The budget of the message list's rows (24 MiB: a few screens of photos).
  static PictureBudget& shared();

  // The holder was just shown (or its pictures changed): it becomes the most recent, its bytes are
  // counted again, and the oldest holders over the budget let theirs go.
  void touch(Holder* holder);
  void remove(Holder* holder);
  qint64 heldBytes() const { return total_; }
  qint64 limit() const { return limit_; }
  void setLimit(qint64 limitBytes) { limit_ = limitBytes; }

 private:
  std::list<Holder*> order_;  // most recent first
  qint64 total_ = 0;
  qint64 limit_;
};

}  // namespace cells
