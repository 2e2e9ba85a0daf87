// The fetch over TLS checks the certificate against the link's host: a local server with a
// self-signed certificate is refused before any request is sent.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "LinkPreviewTestServer.h"
#include "core/linkpreview/LinkPreviewAddressGuard.h"

using namespace linkpreview;

namespace {

// Makes a throwaway key and certificate with the openssl tool, serves them from a QSslServer on
// this thread and runs the fetch through fetchOffThread, whose wait keeps the local server
// responsive. The server's slots record two things, handshakes started and bytes received, and the
// checks after the fetch read them to tell a refusal during TLS from one that came before or after
// it.
TEST(TlsFetchTest, AnUntrustedCertificateIsRefusedBeforeTheRequest) {
  if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) GTEST_SKIP() << "no openssl tool";
  QTemporaryDir dir;
  const QString key = dir.filePath(QStringLiteral("k.pem"));
  const QString cert = dir.filePath(QStringLiteral("c.pem"));
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj",
                 "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"});
  ASSERT_TRUE(openssl.waitForFinished(30000));
  ASSERT_EQ(openssl.exitCode(), 0);
  QFile keyFile(key);
  QFile certFile(cert);
  ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));

  QSslConfiguration config = QSslConfiguration::defaultConfiguration();
  config.setLocalCertificate(QSslCertificate(certFile.readAll()));
  config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
  QSslServer server;
  server.setSslConfiguration(config);
  ASSERT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
  int handshakes = 0;
  QByteArray received;
  QObject::connect(&server, &QSslServer::startedEncryptionHandshake, [&](QSslSocket*) { ++handshakes; });
  QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, [&] {
    while (QTcpSocket* socket = server.nextPendingConnection())
      QObject::connect(socket, &QTcpSocket::readyRead, [&received, socket] { received += socket->readAll(); });
  });

  setAllowedAddressForTesting(QHostAddress(QStringLiteral("127.0.0.1")));
  const QUrl url(QStringLiteral("https://127.0.0.1:%1/page").arg(server.serverPort()));
  // EXPECT rather than ASSERT: a mismatch must not return before the allowed address is reset
  // below.
  EXPECT_EQ(previewtest::fetchOffThread(url).error, FetchError::TlsFailed);
  setAllowedAddressForTesting(QHostAddress());
  // Without a handshake, the missing request below would prove nothing, since the client might
  // never have connected.
  EXPECT_GE(handshakes, 1);
  EXPECT_FALSE(received.contains("GET /page"));
}

}  // namespace
