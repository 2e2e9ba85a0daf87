// The session manager's interface services.
#include <gtest/gtest.h>

#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"

namespace {

TEST(LoginManagerInterface, ErrorTextsByCode) {
  EXPECT_EQ(LoginManager::getErrorMsgFromState(-1009), foundation::localized(QStringLiteral("msg_no_network")));
  EXPECT_EQ(LoginManager::getErrorMsgFromState(-1004), foundation::localized(QStringLiteral("msg_server_unavailable")));
  EXPECT_EQ(LoginManager::getErrorMsgFromState(-599), foundation::localized(QStringLiteral("msg_timeout")));
  // -1001 is a time-out elsewhere, but not to this table.
  EXPECT_EQ(LoginManager::getErrorMsgFromState(-1001), LoginManager::getErrorMsgFromState(0));
  EXPECT_NE(LoginManager::getErrorMsgFromState(-1001), foundation::localized(QStringLiteral("msg_timeout")));
}

}  // namespace
