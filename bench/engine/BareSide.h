#pragma once
// The floor: the same pages fetched by a plain HTTPS GET loop on one connection
// (QNetworkAccessManager on the calling thread, the emulator's authority trusted as the program
// trusts it), parsed with QJsonDocument, and the envelopes, positions and cycle rows written with
// bare sqlite3 statements on a keyed SQLCipher file of the same schema, one transaction per page.
// The push floor on the same pieces: one POST of the send request on the kept-alive connection,
// then the row in a transaction of its own.
#include <QHash>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QString>
#include <unordered_map>

#include "FetchRecords.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

class BareSide {
 public:
  // `account` is the one whose box is fetched, or who sends; `baseUrl` "https://host:port"; the
  // token goes into the bearer header as the program sends it.
  BareSide(QString account, const QString& token, QString baseUrl);
  ~BareSide();
  BareSide(const BareSide&) = delete;
  BareSide& operator=(const BareSide&) = delete;

  // Trusts the certificate authority in the file (PEM) on top of the system's.
  bool trust(const QString& caFile, QString& error);
  // Opens and keys the file (which holds the account schema) and adds the receiver's table.
  bool open(const QString& path, const QByteArray& passPhrase, QString& error);
  // One request, so that the connection is up before anything is timed.
  bool warmUp(QString& error);
  // Untimed: back to a device that checked while the box was empty.
  bool reset(QString& error);
  // Timed: where the device stands, the new-message query, then every topic's pages.
  bool fetch(QString& error);
  // Untimed: empties the receiver's table (the push floor's start).
  bool clearReceived(QString& error);
  // Timed, the push floor: the send request `body` (JSON) as the account, then one row of the
  // envelope (ids and time from the reply, `sequenceId` standing in for the receiver's, which the
  // reply does not carry) in its own transaction.
  bool sendAndStore(const QByteArray& body, qint64 sequenceId, const QString& topic, const QString& payload,
                    QString& error);
  bool snapshot(Snapshot& out, QString& error);

 private:
  // A GET, or a POST of `body` when it is not null.
  bool request(const QByteArray& body, const QString& pathAndQuery, const QByteArray& topic, QByteArray& reply,
               QString& error);
  bool get(const QString& pathAndQuery, const QByteArray& topic, QByteArray& body, QString& error);
  sqlite3_stmt* prepare(const char* sql);
  bool run(const char* sql);  // a statement without values
  bool fail(const QString& what, QString& error) const;
  // Pages one topic from `from` up to `target`, each page with its position in one transaction.
  bool fetchTopic(const QString& topic, qint64 from, qint64 target, qint64 current, QString& error);

  QString account_;
  QByteArray authorization_;
  QString baseUrl_;
  QNetworkAccessManager network_;
  QSslConfiguration ssl_;
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> statements_;  // keyed by the statement constant
  QHash<QString, qint64> positions_;                           // the stored position of each topic
};

}  // namespace bench
