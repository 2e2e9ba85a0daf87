#pragma once
// The minimal floor of the receive benchmark: the floor's own work (OpenSSL decryption, one
// prepared insert of each row, the room's row set once per page, one transaction per page) on a
// file of its own that holds only the stored schema's indexes. The program adds read indexes of
// its own to both message tables and the room list (conversation pages, first unread row, pins,
// unread counts, unsent rows, the chat list's order); every insert maintains them, so the floor
// of the same schema pays for them too and this one does not.
#include <QString>
#include <QStringList>

#include "../database/BareSqlCipher.h"

namespace receivebench {

// Opens the file that the program's schema step made and `seeded` says was seeded, once its
// search indexer has settled, and drops the program's own read indexes. False, with a problem,
// when any step fails (an index name the file does not hold included, so the list cannot fall
// behind the schema).
bool openMinimalFile(const QString& account, bench::BareDatabase& db, bool seeded, QStringList& problems);

// Every row of the query on the program's signed-in account file or on a bare file, its columns
// joined by '|' (integers, reals and texts each in one form on both).
QStringList programRows(const char* sql);
QStringList bareRows(bench::BareDatabase& db, const char* sql);
// A problem naming the first row where the two lists differ; nothing when they are the same.
void compareRows(const QString& what, const QStringList& program, const QStringList& other, QStringList& problems);

// The program's speed against the minimal floor, printed under the case's table.
void printMinimal(int count, double programSeconds, double minimalSeconds);

}  // namespace receivebench
