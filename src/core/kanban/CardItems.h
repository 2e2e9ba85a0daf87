#pragma once
// The records inside a card: one checklist item, one comment and one attachment, built from the
// service's objects and never stored.
//
// Values are read as the kanban records read them (KanbanJson.h): a missing key, a JSON null or a
// value of another type leaves a field empty (null QString, empty optional). Built on the thread
// of the reply, then handed to the GUI thread, which alone changes them afterwards.
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/rooms/Contact.h"

class CardTodo;
class CardReply;
class CardFileData;
using CardTodoPtr = std::shared_ptr<CardTodo>;
using CardReplyPtr = std::shared_ptr<CardReply>;
using CardFileDataPtr = std::shared_ptr<CardFileData>;

// One checklist item.
class CardTodo {
 public:
  std::optional<qint64> itemId;    // "itemId"
  QString title;                   // "title"
  std::optional<double> position;  // "position"
  bool checked = false;            // "checked" is the number 1

  static CardTodoPtr initWithData(const QJsonObject& data);
  // The same record; else, when both have an id, equal ids; else, when both have a title, equal
  // titles; otherwise not equal.
  bool isEqual(const CardTodo& other) const;
};

// One comment.
class CardReply {
 public:
  std::optional<qint64> replyId;     // "replyId"
  std::optional<qint64> creatorId;   // "creatorId"
  QString creatorName;               // "creatorName": the author's account name
  QString payload;                   // "payload": the comment as its author wrote it
  std::optional<qint64> createTime;  // "createTime", ms since 1970
  // Filled by the card's detail loading: the author's contact (none for one's own comments).
  ContactPtr contact;
  bool isSelfReply = false;

  static CardReplyPtr initWithData(const QJsonObject& data);
};

// One attachment.
class CardFileData {
 public:
  QString objectID;                  // "objectId": the file's key in file storage
  std::optional<qint64> creatorId;   // "creatorId"
  QString creatorName;               // "creatorName"
  QString fileName;                  // "filename"
  std::optional<qint64> size;        // "size", bytes
  std::optional<qint64> createTime;  // "establishTime", ms since 1970
  // Local values: the downloaded copy's path (set when the card window opens the file) and a
  // picture not yet uploaded.
  QString localFilePath;
  QImage img;
  bool isUploaded = false;

  static CardFileDataPtr initWithJSONDic(const QJsonObject& data);
  // The lower-cased name ends in gif, jpg, png, jpeg or bmp (no dot needed).
  bool isImageFile() const;
};
