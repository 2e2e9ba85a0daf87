#pragma once
// A message received into the open chat, the way the message hub hands it over. The program's
// side: the chat view the main window opened, its rows grown to 1,000 (older copies of the
// records it shows), resting at its newest row; a received record posted in the hub's batch
// notification, timed until the view's table paints the new row at its end. The bare side: the
// bare list holding as many rows lays one new row out below the others and paints its screen.
#include <QImage>
#include <QString>
#include <optional>

class IMViewController;

namespace bench {

class BareMessageList;

class LiveArrival {
 public:
  explicit LiveArrival(IMViewController& chat) : chat_(chat) {}
  // Untimed: the view holds `count` rows, scrolled to its newest, painted.
  bool grow(int count);
  // The i-th arrival; seconds from the post to the painted row, nullopt with error() when the
  // row did not come or the view left its end.
  std::optional<double> arriveOnce(int i);
  // For comparison: the same rows reloaded whole and brought to the end, until painted.
  std::optional<double> reloadOnce();
  // Rows measured by the last arrival.
  int measured() const { return measured_; }
  const QString& error() const { return error_; }

 private:
  IMViewController& chat_;
  int measured_ = 0;
  QString error_;
};

// The bare list gets `count` rows of the same texts, scrolled to its end (untimed).
void growBare(BareMessageList& list, int count);
// The bare side's arrival: one row laid out below the others, the screen painted into `screen`.
double bareArrival(BareMessageList& list, int i, QImage& screen);

}  // namespace bench
