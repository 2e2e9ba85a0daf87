#pragma once
// A capture of the lines the program logs while a test runs (message text only, in order).
#include <QString>
#include <QStringList>
#include <memory>

#include "TestSupport.h"

namespace spdlog {
class logger;
}

namespace testlog {

// Lines logged while an instance lives (message text only, in order). Only one may live at a
// time: the logger goes back to standard error when an instance ends.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  QStringList lines() const;
  // Only the lines that start with the prefix (the access layer logs its own errors too).
  QStringList lines(const QString& prefix) const;
  // The lines at warning level or above: what the terminal shows.
  QStringList warnings() const;
  bool contains(const QString& line) const { return lines().contains(line); }
  qsizetype count(const QString& line) const { return lines().count(line); }
  // Waits until the line was logged.
  bool waitFor(const QString& line, int timeoutMs = 15000) const {
    return testsupport::spinUntil([&] { return contains(line); }, timeoutMs);
  }

 private:
  struct Sink;
  std::shared_ptr<Sink> sink_;
  std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace testlog
