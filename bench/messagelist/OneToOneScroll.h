#pragma once
// The one-to-one case's two sides: the program's page query and a real IMTableView with the chat
// view's rows, against the bare reader's same SQLCipher queries and plain text layouts painted
// into an image. Each opens the conversation (newest page read, rows built, first screen painted),
// then scrolls towards older messages a screen a frame, reading the next older page when less
// than a screen of rows is left above, and paints every frame.
#include <QImage>
#include <QString>
#include <optional>
#include <vector>

#include "BareMessageList.h"
#include "core/rooms/ChatRoom.h"

namespace bench {

struct ListScrollSetup {
  QString account;
  int width = 0;
  int height = 0;
  int page = 0;  // the chat view's page of messages
  double frameStep = 0;
  int memoryMark = 0;  // where the memory is read on the way
};

struct SideResult {
  double firstScreen = 0;  // seconds, from the newest page's request to the painted screen
  std::vector<double> frames;
  int rows = 0;
  int scrolledPast = 0;
  double rssAtMark = 0;  // after the memory mark's rows went past
  double rss = 0;
};

SideResult runList(const ListScrollSetup& setup, const ChatRoomPtr& room, int messages, int rowsToScroll);

// The bare side's first screen: the newest page read, laid out and painted; the rows read in
// `page`. Answers the seconds it took.
std::optional<double> bareFirstScreen(const ListScrollSetup& setup, BareMessageList& bare, qint64 roomId,
                                      bool withUndecrypted, QImage& screen, std::vector<BarePageRow>& page);
std::optional<SideResult> runBare(const ListScrollSetup& setup, BareMessageList& bare, qint64 roomId, int messages,
                                  int rowsToScroll, bool withUndecrypted);

// The program's pages (oldest first, as the query's rows turned round) and the bare ones (newest
// first) hold the same messages.
bool pagesAgree(const ListScrollSetup& setup, const ChatRoomPtr& room, BareMessageList& bare, qint64 roomId,
                bool withUndecrypted, int offset, QString& problem);

}  // namespace bench
