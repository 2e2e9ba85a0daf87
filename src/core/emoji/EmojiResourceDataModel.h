#pragma once
// The records of the animated-emoji catalogue: one emoji (value, GIF name, keywords), the mapped
// metadata document, and the message the emoji picker reacts to. Also the cached form in which
// lists of emoji are kept in the user defaults: a JSON array of {"value", "name", "keywords"}.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class EmojiResourceDataModel;
using EmojiResourceDataModelPtr = std::shared_ptr<EmojiResourceDataModel>;
using EmojiResourceList = QList<EmojiResourceDataModelPtr>;

// One emoji. Made only by mapping a catalogue element or decoding the cached form; two records
// are the same record only when they are the same object.
class EmojiResourceDataModel {
 public:
  // Null QStrings and no list where the key was missing or of another JSON type.
  QString value;
  QString name;
  std::optional<QStringList> keywords;

  // Maps an element of the metadata document's "emojis"; never fails (bad fields stay empty).
  static EmojiResourceDataModelPtr fromJson(const QJsonObject& object);
  // The cached form of one record: absent fields are left out.
  QJsonObject toJson() const;

  // The cached form of a list (compact JSON array bytes).
  static QByteArray encodeList(const EmojiResourceList& list);
  // A list from its cached form; nothing when the bytes are not a JSON array of objects whose
  // fields, where present, have their types ("value" and "name" texts, "keywords" a list of texts).
  static std::optional<EmojiResourceList> decodeList(const QByteArray& data);

 private:
  EmojiResourceDataModel() = default;
};

// The metadata document ("/emoji/metadata.json") as mapped.
class EmojiJsonDataModel {
 public:
  std::optional<qint64> jsonVersion;        // "version" when it is a number
  std::optional<EmojiResourceList> emojis;  // "emojis" when it is an array (its objects only)

  static std::shared_ptr<EmojiJsonDataModel> fromJson(const QJsonObject& object);

 private:
  EmojiJsonDataModel() = default;
};
using EmojiJsonDataModelPtr = std::shared_ptr<EmojiJsonDataModel>;

// What the emoji picker is opened with for one message.
class EmojiDetailInfoDataModel {
 public:
  EmojiDetailInfoDataModel(qint64 selectedEmojiIndex, qint64 feedbackGlobalID, bool isGroup, qint64 chatRoomID,
                           QString feedbackMsgOwner)
      : selectedEmojiIndex(selectedEmojiIndex),
        feedbackGlobalID(feedbackGlobalID),
        isGroup(isGroup),
        chatRoomID(chatRoomID),
        feedbackMsgOwner(std::move(feedbackMsgOwner)) {}

  qint64 selectedEmojiIndex;  // the user's current reaction value on the message
  qint64 feedbackGlobalID;
  bool isGroup;
  qint64 chatRoomID;  // the one-to-one room id, or the group id when isGroup
  QString feedbackMsgOwner;
};
using EmojiDetailInfoDataModelPtr = std::shared_ptr<EmojiDetailInfoDataModel>;
