#pragma once
// The rows of one query, stepped by the caller and read by column name or index. It keeps its
// statement until it is destroyed or close() is called; the statement then goes back to its
// connection's cache.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

namespace database {

class Connection;

class ResultSet {
 public:
  ResultSet() = default;
  ResultSet(ResultSet&& other) noexcept;
  ResultSet& operator=(ResultSet&& other) noexcept;
  ResultSet(const ResultSet&) = delete;
  ResultSet& operator=(const ResultSet&) = delete;
  ~ResultSet();

  // Steps to the next row; false at the end or on an error (see failed()).
  bool next();
  // The query could not run, or a step failed.
  bool failed() const { return failed_; }
  void close();

  int columnCount() const;
  // The column's index, or -1; names compare without regard to case, as SQLite does.
  int columnIndexForName(const QString& name) const;
  QString columnNameForIndex(int index) const;

  bool columnIsNull(const QString& name) const;
  QString stringForColumn(const QString& name) const;  // a null QString for NULL
  int intForColumn(const QString& name) const;
  qint64 longLongIntForColumn(const QString& name) const;
  bool boolForColumn(const QString& name) const;
  double doubleForColumn(const QString& name) const;
  QByteArray dataForColumn(const QString& name) const;  // a null QByteArray for NULL
  QVariant objectForColumn(const QString& name) const;  // typed by the stored value; invalid for NULL

  bool columnIsNull(int index) const;
  QString stringForColumn(int index) const;
  qint64 longLongIntForColumn(int index) const;
  double doubleForColumn(int index) const;
  QByteArray dataForColumn(int index) const;
  QVariant objectForColumn(int index) const;
  // The column's text as SQLite holds it (UTF-8), without a copy: valid until the next step or
  // close(); a null view for NULL.
  QByteArrayView utf8ForColumn(int index) const;

  // The current row as column name -> value (NULL columns left out).
  QVariantMap resultDictionary() const;

 private:
  friend class Connection;
  struct State;
  explicit ResultSet(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
  bool failed_ = false;
};

}  // namespace database
