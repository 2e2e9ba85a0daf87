#pragma once
// Received texts of the shapes that cost a layout most (huge HTML, unclosed tags, many styles,
// one grapheme of megabytes, 50 MiB of newlines, bidi or combining marks), each shown as the
// message list shows it: the text item made, measured and painted, against a bare QTextDocument
// of the text the bubble shows.
#include <QList>
#include <QString>
#include <functional>

namespace receivedshapes {

struct Shape {
  enum class Place { Text, Html, Quote, Button };
  const char* name;
  Place place;  // the message's text, as plain text or HTML; a quoted message's text; a bot button's label
  std::function<QString(int round)> make;
};

QList<Shape> shapes(bool full);

// Prints each shape's median and worst times against the 100 ms limit; answers whether every
// bubble laid out a bounded text (never a time).
bool run(int rounds, bool full);

}  // namespace receivedshapes
