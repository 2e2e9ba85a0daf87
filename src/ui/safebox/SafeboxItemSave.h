#pragma once
// Saving safe-box files into a folder the user chose: each file goes in under its item's name
// made one safe path component, beside what the folder holds, never over it (a taken name gets
// " (2)", " (3)" ... before its ending). Blocking file work: never on the GUI thread.
#include <QList>
#include <QString>

namespace safeboxsave {

struct Source {
  QString path;  // the item's file in the safe-box folder
  QString name;  // the name to save it under (as the item gives it)
};

struct Result {
  int copied = 0;
  int failed = 0;
};

// A free name in the folder for the file name (made safe first); empty when no name is left.
QString freeTarget(const QString& folder, const QString& name);
// Copies every source into the folder; a failed copy leaves no partial file behind.
Result copyInto(const QList<Source>& sources, const QString& folder);

}  // namespace safeboxsave
