// The GIF address rule beyond the provider's media hosts: the deployment's own GIF API host, on
// exactly the host and port the deployment names, and nothing more.
#include "ui/cells/GifAddress.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "TestSupport.h"
#include "platform/Deployment.h"

namespace {

class GifAddressTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::Deployment::overrideConfigurationFile(QString()); }
  static void useGifHost(const QString& host) {
    const QString path = testsupport::freshDir(QStringLiteral("gifaddress")) + QStringLiteral("/deployment.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("giphyApiHost"), host}}).toJson());
    file.close();
    ASSERT_TRUE(platform::Deployment::overrideConfigurationFile(path));
  }
};

TEST_F(GifAddressTest, TheDeploymentsGifHostCountsOnItsOwnHostAndPortOnly) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://127.0.0.1:4443/media/EmuLolCat01/fixed_height.gif", true},
      {"https://127.0.0.1:4443/anything.gif", true},
      {"https://127.0.0.1:4444/media/a.gif", false},
      {"https://127.0.0.1/media/a.gif", false},
      {"https://127.0.0.2:4443/media/a.gif", false},
      {"http://127.0.0.1:4443/media/a.gif", false},
      {"https://me@127.0.0.1:4443/media/a.gif", false},
      {"https://media.giphy.com/media/abc/200.gif", true},  // the provider's hosts stay
      {"https://media.giphy.com:4443/a.gif", false},
  };
  useGifHost(QStringLiteral("127.0.0.1:4443"));
  for (const Case& c : cases)
    EXPECT_EQ(cells::isAllowedGifAddress(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;

  // A deployment naming no GIF host, or one that is more than a host and port, widens nothing.
  for (const char* host : {"", "127.0.0.1:4443/media", "u@127.0.0.1:4443"}) {
    useGifHost(QString::fromLatin1(host));
    EXPECT_FALSE(cells::isAllowedGifAddress(QUrl(QStringLiteral("https://127.0.0.1:4443/media/a.gif")))) << host;
    EXPECT_TRUE(cells::isAllowedGifAddress(QUrl(QStringLiteral("https://i.giphy.com/a.gif")))) << host;
  }
}

}  // namespace
