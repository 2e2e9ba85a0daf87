#pragma once
// One reaction to a message, one row per received reaction message: table "FeedbackMessge" for
// one-to-one rooms and, through the subclass FeedbackGroupMessge, table "FeedbackGroupMessge"
// for groups. Every statement takes its table and room column from the hooks of the record's
// class, so the group twin inherits them all.
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "core/database/records/RecordSupport.h"

class FeedbackMessage;
using FeedbackMessagePtr = std::shared_ptr<FeedbackMessage>;

// What both reaction classes share: the row's properties and the statements on one record.
class FeedbackMessagePotocol : public DNMRModelProtocol {
 public:
  std::optional<qint64> global_id;           // global id of the reaction message; the row's key
  std::optional<int> feedback_type;          // 1 an emoji reaction
  std::optional<int> feedback_value;         // the reaction's code; 4 a withdrawn reaction
  QString feedback_comment;                  // null = nil
  std::optional<qint64> feedback_global_id;  // global id of the message reacted to
  std::optional<double> sever_time;          // seconds since 1970, may carry a fraction; read back whole
  QString owner;                             // account name of the member who reacted; null = nil
  std::optional<double> duedate;             // seconds since 1970; read back whole (NULL as 0)
  std::optional<int> chatroom_id;            // the room's or the group's id (the class's room column)

  // Answered by the class: false for one-to-one reactions, true for group reactions.
  virtual bool isGroup() const = 0;

  // A new record of the same class with every property copied.
  virtual FeedbackMessagePtr copy() const = 0;

  void setDataWithDBResult(const database::ResultSet& rs);
  // Takes the keys of the dictionary form; a missing key leaves the property empty.
  bool initWithDictionary(const QVariantMap& dict) override;
  QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const override;

  [[nodiscard]] bool createWithDB(database::Connection& db) override;
  [[nodiscard]] bool updateWithDB(database::Connection& db) override;
  bool deleteWithDB(database::Connection& db) override;
  // The same statements in the signed-in account's write queue.
  [[nodiscard]] bool create() override;
  void update();
  bool deleteRecord();

 protected:
  FeedbackMessagePotocol() = default;
  FeedbackMessagePotocol(const FeedbackMessagePotocol&) = default;
  FeedbackMessagePotocol& operator=(const FeedbackMessagePotocol&) = default;
  virtual QString classTableName() const = 0;
  virtual QString classChatroomIDName() const = 0;

  // The class operations, for the table and room column given.
  using Factory = FeedbackMessagePtr (*)();
  static QList<FeedbackMessagePtr> readByChatroomIDIn(const QString& table, const QString& column, Factory make,
                                                      database::Connection& db, int chatroomID);
  static QList<FeedbackMessagePtr> readByFeedbackGlobalIDIn(const QString& table, Factory make,
                                                            database::Connection& db, qint64 feedbackGlobalID,
                                                            bool duplicateOwner);
  static FeedbackMessagePtr readLastIn(const QString& table, Factory make, database::Connection& db,
                                       qint64 feedbackGlobalID, const QString& owner);
  static QList<FeedbackMessagePtr> listAllIn(const QString& table, Factory make);
  static QVariantList allConvertToDictionaryIn(const QString& table, Factory make, const QVariantMap& tmpl);
  static void createModelsIn(const QList<FeedbackMessagePtr>& models);
};

// The class operations of one reaction class, with that class's table, column and records.
template <class Self, class Base>
class FeedbackMessageClass : public Base {
 public:
  FeedbackMessagePtr copy() const override { return std::make_shared<Self>(static_cast<const Self&>(*this)); }
  // Same object, or the other is of this class (or a subclass) with an equal global id.
  bool isEqual(const DNMRModelProtocol& other) const override {
    if (this == &other) return true;
    const auto* record = dynamic_cast<const Self*>(&other);
    return record && this->global_id && record->global_id && *this->global_id == *record->global_id;
  }

  // The room's reactions, newest first.
  static QList<FeedbackMessagePtr> readWithDB(database::Connection& db, int chatroomID) {
    return FeedbackMessagePotocol::readByChatroomIDIn(Self::DBTableName(), Self::DBChatroomIDName(), &make, db,
                                                      chatroomID);
  }
  // The reactions on one message, newest first; with duplicateOwner false only the newest of
  // each member.
  static QList<FeedbackMessagePtr> readWithDB(database::Connection& db, qint64 feedbackGlobalID, bool duplicateOwner) {
    return FeedbackMessagePotocol::readByFeedbackGlobalIDIn(Self::DBTableName(), &make, db, feedbackGlobalID,
                                                            duplicateOwner);
  }
  // The member's newest reaction on the message, or nullptr.
  static FeedbackMessagePtr readLastWithDB(database::Connection& db, qint64 feedbackGlobalID, const QString& owner) {
    return FeedbackMessagePotocol::readLastIn(Self::DBTableName(), &make, db, feedbackGlobalID, owner);
  }
  // Every row of the table by global id, read in the signed-in account's read-only pool.
  static QList<FeedbackMessagePtr> listAll() { return FeedbackMessagePotocol::listAllIn(Self::DBTableName(), &make); }
  static QVariantList allConvertToDictionary() { return allConvertToDictionaryWithTemplate({}); }
  static QVariantList allConvertToDictionaryWithTemplate(const QVariantMap& tmpl) {
    return FeedbackMessagePotocol::allConvertToDictionaryIn(Self::DBTableName(), &make, tmpl);
  }
  // Inserts each record in a transaction of its own on the write queue; results not reported.
  static void createModels(const QList<FeedbackMessagePtr>& models) { FeedbackMessagePotocol::createModelsIn(models); }

 protected:
  QString classTableName() const override { return Self::DBTableName(); }
  QString classChatroomIDName() const override { return Self::DBChatroomIDName(); }

 private:
  static FeedbackMessagePtr make() { return std::make_shared<Self>(); }
};

class FeedbackMessage : public FeedbackMessageClass<FeedbackMessage, FeedbackMessagePotocol> {
 public:
  static QString DBTableName() { return QStringLiteral("FeedbackMessge"); }
  static QString DBChatroomIDName() { return QStringLiteral("chatroom_id"); }
  bool isGroup() const override { return false; }
};
