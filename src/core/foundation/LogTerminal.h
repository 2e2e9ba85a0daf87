#pragma once
// What the terminal (standard error) shows of the log. The log files get every line; the
// terminal only warnings and errors unless debug output is switched on there.
namespace dnmrlog {

// Whether the terminal shows debug and info lines too: switched on by setTerminalDebug(true)
// (the program's --verbose) or by the environment variable DNMR_DEBUG set to anything but "" or
// "0". Read by the log manager when it sets up its console logger, and by the facade for lines
// written before that.
bool terminalShowsDebug();
void setTerminalDebug(bool on);

}  // namespace dnmrlog
