#pragma once
// Internals shared by the connection and its result sets: a prepared statement with its column
// names, and the state of a result set.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"

struct sqlite3_stmt;

namespace database {

struct Connection::Statement {
  explicit Statement(sqlite3_stmt* statement);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool bind(const QVariantList& arguments);
  // Clears the bindings and the texts they point into.
  void reset();
  int columnIndex(const QString& name);  // -1 when there is no such column

  sqlite3_stmt* handle;
  bool inUse = false;

 private:
  // The bound texts and blobs, kept until reset() so that the library need not copy them.
  QList<QByteArray> bound_;
  QHash<QString, int> exact_;   // column name -> index, filled on first use
  QHash<QString, int> folded_;  // lower-cased name -> index
  bool columnsRead_ = false;
  // The names in the order a record reads them from a row, learnt on the first row: each row's
  // next name is compared with the one expected instead of hashed.
  struct NamedColumn {
    QString name;
    int index;
  };
  QList<NamedColumn> order_;
  qsizetype next_ = 0;
  bool orderLearnt_ = false;
};

// What a result set holds: its connection and the statement it steps.
struct ResultSet::State {
  Connection* connection = nullptr;
  std::shared_ptr<Connection::Statement> statement;
};

}  // namespace database
