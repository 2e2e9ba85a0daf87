#pragma once
// How a found message reads in the search lists: its one-line text with a kind prefix, the
// excerpt around the match, and the date line. The prefix comes from the message's kind only:
// a text message that happens to read like a file name ("see you at the zip line") is no file.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

class MessageProtocol;

namespace searchtext {

// The shown text of a found message: an image "[Photo]" + its caption, a file "[File]" + its
// name, a post comment its comment, a kanban notice its notice text, anything else its one-line
// text. Empty for no record.
QString resultText(const MessageProtocol* record);

// The text parsed as a JSON object; nullopt for anything else (a parse error is logged, the
// text never is).
std::optional<QJsonObject> convertToDictionaryWithText(const QString& text);

// The excerpt of a result: T from ten units before the first case-insensitive match of Q (from
// the match itself when it lies in the first ten), "..." in front unless it starts at 0; the
// match inside the excerpt is marked. Without a match the excerpt is T, unmarked (length 0).
struct Excerpt {
  QString text;
  qsizetype matchStart = 0;
  qsizetype matchLength = 0;
};
Excerpt excerpt(const QString& text, const QString& query);

// The date line of a result seen at `now` (both local): today "HH:mm"; yesterday the locale's
// word for it; two to six days back the weekday name within the current week, else "MM/dd";
// anything else "MM/dd" this year or last, else "yyyy/MM/dd".
QString dateText(const QDateTime& date, const QDateTime& now);

}  // namespace searchtext
