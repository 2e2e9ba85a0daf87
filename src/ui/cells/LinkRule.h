#pragma once
// The client's one rule for finding web addresses in message text: "http://" and "https://"
// addresses, and bare addresses that begin with "www.". Every row that underlines links uses it,
// so what is clickable is the same everywhere.
#include <QList>
#include <QString>

namespace links {

struct LinkMatch {
  int start = 0;   // index of the first character in the text
  int length = 0;  // characters of the address as written
  QString url;     // the absolute address ("www." addresses get "http://")
};

// The addresses of the text, in order. An address starts at a word boundary, runs to the next
// white space or character that cannot appear in an address, and loses trailing punctuation
// (".", ",", ";", ":", "!", "?", quotes and a closing bracket without its opening one).
QList<LinkMatch> findLinks(const QString& text);

}  // namespace links
