#pragma once
// A decrypted payload read before its page's unit of work, beside the decryption: parsed once and,
// for a text whose shown form needs nothing of the database or the contacts (no quote, buttons,
// forwarder or location), its shown text made. The unit then only stores it.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <memory>

namespace receiving {

// The stored text's start: the message and its parse mode, HTML or a custom style with its font
// size (a custom style without one is logged and left out).
QJsonObject textWithParseMode(const QJsonValue& msg, const QJsonObject& info);

struct OpenedText {
  QString plain;          // the decrypted payload
  bool isObject = false;  // it parsed as a JSON object
  QJsonObject info;       // that object
  // The shown text, made when the object has a message and none of the parts that are read at
  // store time; `stored` is the object `shownText` was written from.
  bool shownAhead = false;
  QJsonObject stored;
  QString shownText;
};

// The payload parsed, and its shown text where it can be made ahead; nullptr for a null payload.
std::shared_ptr<const OpenedText> openText(const QString& plain);

}  // namespace receiving
