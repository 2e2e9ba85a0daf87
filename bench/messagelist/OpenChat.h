#pragma once
// The message list opened the way the user opens it: the real main window (the main view in a
// main window, as the program makes them) over the benchmark's account, its chat list loaded and
// showing the long conversation's row, which is clicked with a mouse press and release sent to
// the list's viewport. Timed from the click until the one-to-one chat view in the right pane has
// its newest page applied and its first screen painted: the room read again off the GUI thread,
// the view made and placed, its page read off the GUI thread, its rows built, the view painted.
#include <QImage>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class IMViewController;
class MainViewController;
class MainWindowController;

namespace bench {

class BareMessageList;

// One open's times in seconds from the click.
struct OpenTiming {
  double placed = 0;   // the chat view in the right pane (the room read again, the view made)
  double applied = 0;  // its newest page applied (read off the GUI thread, rows built)
  double painted = 0;  // its first screen painted: the whole open
  // The longest the GUI thread spent between two looks at the view (one event's handling, or
  // a run of them with nothing to wait for in between): what a user waits with a frozen window.
  double longestStep = 0;
};

class OpenChat {
 public:
  OpenChat(QString account, qint64 roomId, int width, int height);
  ~OpenChat();
  OpenChat(const OpenChat&) = delete;
  OpenChat& operator=(const OpenChat&) = delete;

  // Untimed: the window shown and active, the whole chat list in, the first badges applied, the
  // conversation's row scrolled into view and every background task of the start finished.
  bool prepare();

  // One open on a fresh chat view: the pane goes back to the welcome placeholder and the work
  // that leaves behind finishes (untimed), then the row is clicked. Answers the seconds from the
  // click to the painted first screen; nullopt, with error(), when the open failed or the view
  // showed another chat, or rows other than the conversation's newest (checked against `bare`).
  std::optional<OpenTiming> openOnce(BareMessageList& bare, bool withUndecrypted);

  // Waits until no task of any dispatch queue runs and two rounds of the GUI thread's events, a
  // moment apart, queue nothing new.
  static bool settle(int timeoutMs);
  // Runs the GUI thread's events, waking for each one (and at least every millisecond), until
  // `done` answers true; false after the timeout. The longest time between two calls of `done`
  // goes into `longestStep` when given.
  static bool spinUntil(const std::function<bool()>& done, int timeoutMs, double* longestStep = nullptr);
  // The chat view in the right pane (null without one).
  IMViewController* shownChatView() const { return shownChat(); }
  // The shown chat view as painted last (an empty image without one).
  QImage grabChatView() const;
  const QString& error() const { return error_; }

 private:
  IMViewController* shownChat() const;
  bool scrollRowIntoView();
  void click();
  bool checkShown(IMViewController& chat, BareMessageList& bare, bool withUndecrypted);

  QString account_;
  qint64 roomId_;
  int width_;
  int height_;
  std::unique_ptr<MainWindowController> window_;
  QPointer<MainViewController> main_;
  int listRow_ = -1;
  bool wholeList_ = false;
  QString error_;
};

}  // namespace bench
