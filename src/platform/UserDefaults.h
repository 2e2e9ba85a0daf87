#pragma once
// Application settings as key-value pairs that keep their types: texts, integers, doubles,
// booleans, bytes, dates, lists and dictionaries of these (property-list values).
//
// Each suite lives in one file under the user's configuration folder
// ($XDG_CONFIG_HOME/<bundle identifier>/<suite>.defaults; the standard suite's file is named after
// the bundle identifier). The file is read once; reads are answered from memory. Changes are
// written behind on a private serial queue, coalesced, always through a save-file swap so that
// an interrupted write never harms the previous file; synchronize() and process exit write
// everything. An unreadable or corrupt file is reported, renamed with a ".corrupt" suffix and
// treated as empty. Every operation is safe from any thread.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "platform/DispatchQueue.h"

namespace platform {

class UserDefaults {
 public:
  // The application's own settings; lives until the process exits.
  static UserDefaults& standard();
  // The settings of a named suite, one instance per name for the whole process. An empty name
  // or the bundle identifier gives the standard suite (they would share its file).
  static UserDefaults& suite(const QString& name);
  // A separate instance on an explicit file (tests, tools). Only one instance may use a file at a
  // time; it writes pending changes when destroyed.
  static std::unique_ptr<UserDefaults> openAt(const QString& filePath);
  // Writes every process-wide suite now (the exit hooks do it on a normal end).
  static void synchronizeAll();

  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The stored value; an invalid QVariant when the key has none.
  QVariant objectForKey(const QString& key) const;
  // A text, or a number as text; a null QString otherwise.
  QString stringForKey(const QString& key) const;
  // A number or numeric text (fractions cut toward zero); 0 otherwise.
  qint64 integerForKey(const QString& key) const;
  double doubleForKey(const QString& key) const;
  // True for true, a number other than 0, or the text "YES", "true" or a non-zero number.
  bool boolForKey(const QString& key) const;
  // Bytes; a null QByteArray otherwise.
  QByteArray dataForKey(const QString& key) const;
  // A list or dictionary; empty otherwise (objectForKey() tells a missing key from an empty value).
  QVariantList arrayForKey(const QString& key) const;
  QVariantMap dictionaryForKey(const QString& key) const;

  // Stores the value. A nil value (an invalid or null QVariant, a null QString or QByteArray)
  // removes the key. Values that are not property-list values (see the top of this file) are
  // refused with a warning, leaving the key as it was; answers false then.
  bool setObject(const QVariant& value, const QString& key);
  void setInteger(qint64 value, const QString& key) { setObject(QVariant(value), key); }
  void setDouble(double value, const QString& key) { setObject(QVariant(value), key); }
  void setBool(bool value, const QString& key) { setObject(QVariant(value), key); }
  void removeObjectForKey(const QString& key);

  // Every key and value of this suite.
  QVariantMap dictionaryRepresentation() const;
  // Removes every key of this suite.
  void reset();
  // Removes every key of the named suite (the bundle identifier names the standard suite).
  void removePersistentDomainForName(const QString& name);

  // Writes pending changes now and waits; answers whether the file holds every change.
  bool synchronize();

  // The file this instance reads and writes.
  QString filePath() const;

 private:
  struct State;  // shared with the write-behind tasks

  explicit UserDefaults(const QString& filePath);
  // Applies a change under the lock; when it answers true, schedules a write.
  void update(const std::function<bool(QVariantMap&)>& change);

  std::shared_ptr<State> state_;
  DispatchQueue::Ptr writeQueue_;
};

}  // namespace platform
