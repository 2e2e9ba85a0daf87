#pragma once
// Shared fixture of the record tests: a keyed database file with the account schema, opened
// on a queue of its own, and a capture of the log lines the records write.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "LogCapture.h"
#include "TestSupport.h"
#include "core/database/DatabaseQueue.h"

namespace recordtest {

using LogCapture = testlog::LogCapture;

// The copies of an account file moved aside: a file beside it named after it, or a folder
// beside it that holds a file of its name.
QStringList asideCopies(const QString& path);

// Runs the block on the queue and fails the test when it did not run.
void run(database::DatabaseQueue& queue, const std::function<void(database::Connection&)>& block);

class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void inDB(const std::function<void(database::Connection&)>& block) { run(*queue, block); }
  // Number of rows of the table.
  int count(const QString& table);

  QString accountName;
  QString path;
  std::shared_ptr<database::DatabaseQueue> queue;
};

// A signed-in account whose database the database manager opens, with a keychain file of the
// test's own; the forms without a handle run on it.
class SignedInTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs the block on the account's write queue.
  void inDB(const std::function<void(database::Connection&)>& block);

  QString accountName;
};

}  // namespace recordtest
