#pragma once
// The browser a conference room opens in: Google Chrome when the desktop has it, found the way
// the desktop finds applications (its desktop entry in the XDG data folders, else its program on
// PATH), started without a shell with the address as one argument.
#include <QString>
#include <QStringList>
#include <optional>

namespace conference {

struct ChromeApplication {
  QString location;       // the desktop entry's file, or the program's path
  QString program;        // absolute path of the program to start
  QStringList arguments;  // the entry's arguments, with its field codes still in them
};

// Chrome as installed; nullopt when neither a desktop entry nor a program is found.
std::optional<ChromeApplication> findChrome();

// The arguments of a desktop entry's Exec line for one address: %u, %U, %f and %F become the
// address (once), %% a percent sign; the other field codes are dropped.
QStringList argumentsFor(const QStringList& execArguments, const QString& address);

// Starts Chrome on the address; false with the browser's location (empty when none is
// installed) and the reason when it is not there or does not start.
bool openWithChrome(const QString& address, QString* location, QString* error);

}  // namespace conference
