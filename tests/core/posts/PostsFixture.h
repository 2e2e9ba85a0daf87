#pragma once
// The deployment of the cipher tests (selection tables and key table), so that the vectors below
// can be computed outside this code base from the same file.
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "platform/Deployment.h"

class PostsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(
        testsupport::sourcePath(QStringLiteral("tests/core/crypto/fixtures/hashkey-deployment.json"))));
  }
  void TearDown() override { platform::Deployment::overrideConfigurationFile(QString()); }
};
