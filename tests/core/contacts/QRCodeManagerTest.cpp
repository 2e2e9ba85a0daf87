// Share links and QR codes: the long link's form, reading links back on every known detect host,
// the remote detect page, and the drawn codes compared module by module with the encoder.
#include <gtest/gtest.h>
#include <qrencode.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPixmap>
#include <cmath>
#include <limits>
#include <memory>

#include "TestSupport.h"
#include "core/api/RemoteSettingManager.h"
#include "core/contacts/QRCodeManager.h"
#include "platform/Deployment.h"

namespace {

// The tests turn one fixed invitation into share links and QR images and read both back. A link is
// built from the invitation, its Base64 value is cut out and set into links of other hosts and
// shapes, and what the parser returns is compared with the expected payload object. Images are
// checked by encoding the same bytes directly with libqrencode and sampling the drawn pixels
// against those modules. The state shared between tests is the cached remote settings, which
// decide the page a link is built on, so the fixture deletes that file before and after each test.
const QJsonObject kInvitation{
    {"qrCodeToken", "join-7f3a"}, {"installTitlel", "Download"}, {"addTittle", "Open and join the group"}};
// The whole object a link must carry: the type number beside the content. The round-trip tests
// pass kQRCodeTypeJoinGroup and compare with the literal 1 here, so changing that constant's value
// makes them fail.
const QJsonObject kPayload{{"type", 1}, {"content", kInvitation}};

// Gives correctly encoded text with the wrong content, so a row using it can be refused only for
// what the bytes hold and not for their encoding.
QString base64Of(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64());
}

class QRCodeManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { clearRemote(); }
  void TearDown() override { clearRemote(); }

  // The result of the removal is ignored on purpose: a test that cached nothing has no file to
  // delete.
  static void clearRemote() { QFile::remove(api::RemoteSettingManager::getRemoteSettingCachePath()); }
  // The list is any JSON value, so that a setting of the wrong type can be cached too. A failed
  // assertion leaves only this helper; the calling test runs on.
  static void setRemoteList(const QJsonValue& list) {
    ASSERT_TRUE(api::RemoteSettingManager::instance().setRemoteFunctionConfig({{"detect_web_domain_list", list}}));
  }
  // The 5 is the length of "info=": in "p.test?info=QUJD" the marker is at 7, so the value starts
  // at 12. The link must contain the marker, since an index of -1 would return the text from
  // position 4.
  static QString payloadBase64(const QString& link) { return link.mid(link.lastIndexOf(QStringLiteral("info=")) + 5); }
};

TEST_F(QRCodeManagerTest, LongLinkCarriesThePrettyPrintedPayloadOnTheDefaultPage) {
  const QString page = platform::Deployment::stringForKey(QStringLiteral("defaultDetectPage"));
  // An empty page would leave the prefix check below with nothing but the scheme to compare.
  ASSERT_FALSE(page.isEmpty());
  const QString link = QRCodeManager::createQRCodeStringWithType(kQRCodeTypeJoinGroup, kInvitation);
  ASSERT_TRUE(link.startsWith(QStringLiteral("https://%1?info=").arg(page))) << link.toStdString();

  // Standard Base64 on one line, not percent-encoded; the JSON in the indented form, two members.
  const QString value = payloadBase64(link);
  EXPECT_FALSE(value.contains(QLatin1Char('%')));
  EXPECT_FALSE(value.contains(QLatin1Char('\n')));
  // With this option the decoder fails on a foreign character instead of skipping it, so the
  // assertion covers the whole value. The default alphabet also refuses the URL-safe "-" and "_".
  const auto bytes = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  ASSERT_TRUE(bytes);
  // A line break, four spaces and a quote occur only in Qt's indented output; the compact form has
  // no line breaks between members.
  EXPECT_TRUE(bytes.decoded.contains("\n    \""));
  EXPECT_EQ(QJsonDocument::fromJson(bytes.decoded).object(), kPayload);
}

TEST_F(QRCodeManagerTest, LinksReadBackOnEveryKnownHostAndForm) {
  const QString link = QRCodeManager::createQRCodeStringWithType(kQRCodeTypeJoinGroup, kInvitation);
  const QString value = payloadBase64(link);
  const QString primary = QRCodeManager::primaryDetectHost();
  const QString secondary = QRCodeManager::secondaryDetectHost();
  ASSERT_FALSE(primary.isEmpty());
  ASSERT_FALSE(secondary.isEmpty());
  // With equal hosts the "secondary host" row would only repeat the primary one.
  ASSERT_NE(primary, secondary);

  struct Case {
    const char* what;
    QString text;
    bool reads;
  };
  // The scheme does not matter, but a known host and the detect page do. Hash signs are dropped
  // only behind "?info=": "#V#" and "V1#V2" read as the plain value, while "detect.html#?info="
  // does not match. Cutting the first character of the value shifts every 6-bit group, so the
  // damaged row no longer decodes to the payload.
  const Case cases[] = {
      {"as built", link, true},
      {"without scheme", link.mid(link.indexOf(QStringLiteral("://")) + 3), true},
      {"other scheme", QStringLiteral("brisvane://%1/detect.html?info=%2").arg(primary, value), true},
      {"secondary host", QStringLiteral("https://%1/detect.html?info=%2").arg(secondary, value), true},
      {"hashes after info=", QStringLiteral("https://%1/detect.html?info=#%2#").arg(primary, value), true},
      {"hash inside the value",
       QStringLiteral("https://%1/detect.html?info=%2#%3").arg(primary, value.left(8), value.mid(8)), true},
      {"hash before ?info=", QStringLiteral("https://%1/detect.html#?info=%2").arg(primary, value), false},
      {"unknown host", QStringLiteral("https://elsewhere.test/detect.html?info=%1").arg(value), false},
      {"no detect page", QStringLiteral("https://%1/?info=%2").arg(primary, value), false},
      {"bare value", value, false},
      {"short link", QStringLiteral("https://%1/detect.html?k=Ab12").arg(primary), false},
      {"damaged value", QStringLiteral("https://%1/detect.html?info=%2").arg(primary, value.mid(1)), false},
      {"value with a space", QStringLiteral("https://%1/detect.html?info=%2 ").arg(primary, value), false},
      {"not JSON", QStringLiteral("https://%1/detect.html?info=%2").arg(primary, base64Of("not json")), false},
      {"JSON list", QStringLiteral("https://%1/detect.html?info=%2").arg(primary, base64Of("[1,2]")), false},
      {"empty", QStringLiteral(""), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto payload = QRCodeManager::parseQRCodeString(c.text);
    // Must be fatal, because the next step dereferences the optional. It also ends the loop at the
    // first row that differs, which the trace names.
    ASSERT_EQ(payload.has_value(), c.reads);
    if (c.reads) {
      EXPECT_EQ(*payload, kPayload);
    }
  }
  // A null string, unlike the "empty" row above, which is empty but not null.
  EXPECT_FALSE(QRCodeManager::parseQRCodeString(QString()));
}

TEST_F(QRCodeManagerTest, RemoteDetectPageIsUsedWhileTheSettingsNameIt) {
  const QString remote = QStringLiteral("share.example.test/detect.html");
  setRemoteList(QJsonArray{remote, QStringLiteral("second.example.test/detect.html")});
  EXPECT_EQ(QRCodeManager::getRemoteDetectDomain(), remote);
  const QString link = QRCodeManager::createQRCodeStringWithType(kQRCodeTypeJoinGroup, kInvitation);
  ASSERT_TRUE(link.startsWith(QStringLiteral("https://") + remote + QStringLiteral("?info="))) << link.toStdString();
  const auto payload = QRCodeManager::parseQRCodeString(link);
  ASSERT_TRUE(payload);
  EXPECT_EQ(*payload, kPayload);

  // Links of the built-in hosts still read while a remote page is set.
  const QString builtIn =
      QStringLiteral("https://%1/detect.html?info=%2").arg(QRCodeManager::primaryDetectHost(), payloadBase64(link));
  EXPECT_TRUE(QRCodeManager::parseQRCodeString(builtIn));

  // Once the settings name another page, the link is on no known page.
  setRemoteList(QJsonArray{QStringLiteral("moved.example.test/detect.html")});
  EXPECT_FALSE(QRCodeManager::parseQRCodeString(link));
}

TEST_F(QRCodeManagerTest, UnusableRemoteSettingFallsBackToTheDefaultPage) {
  const QString page = QRCodeManager::defaultDetectPage();
  struct Case {
    const char* what;
    // No value means that nothing is cached at all, as opposed to a cached value of the wrong
    // shape.
    std::optional<QJsonValue> list;
  };
  // In the last row a usable page follows the number 7, and the fallback is still expected: the
  // list is not searched for a later text entry.
  const Case cases[] = {
      {"not cached", std::nullopt},
      {"empty list", QJsonArray{}},
      {"not a list", QJsonValue(QStringLiteral("share.example.test/detect.html"))},
      {"first entry not text", QJsonArray{7, QStringLiteral("share.example.test/detect.html")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the list cached by the previous row would still be in force for a row that sets
    // none.
    clearRemote();
    if (c.list) setRemoteList(*c.list);
    const QString remote = QRCodeManager::getRemoteDetectDomain();
    EXPECT_TRUE(remote.isEmpty());
    // Callers get an empty string that is not null, and QString's comparison would not tell the
    // two apart, hence the separate check.
    EXPECT_FALSE(remote.isNull());
    EXPECT_TRUE(QRCodeManager::createQRCodeStringWithType(1, kInvitation)
                    .startsWith(QStringLiteral("https://%1?info=").arg(page)));
  }
  // A key missing from cached settings is the same.
  ASSERT_TRUE(api::RemoteSettingManager::instance().setRemoteFunctionConfig({{"other", 1}}));
  EXPECT_EQ(QRCodeManager::getRemoteDetectDomain(), QStringLiteral(""));
}

TEST_F(QRCodeManagerTest, ContentThatIsNoJsonGivesNoLinkAndNoImage) {
  EXPECT_TRUE(QRCodeManager::createQRCodeStringWithType(1, QJsonValue(QJsonValue::Undefined)).isNull());
  // JSON has no way to write NaN. The next check buries it in an object inside an array, so
  // looking at the top-level value alone is not enough to refuse it.
  const QJsonObject nan{{"n", std::numeric_limits<double>::quiet_NaN()}};
  EXPECT_TRUE(QRCodeManager::createQRCodeStringWithType(1, QJsonArray{1, nan}).isNull());
  EXPECT_TRUE(QRCodeManager::createQRCodeCIImageWithType(1, nan).isNull());
  EXPECT_TRUE(QRCodeManager::createQRCodeImageWithType(1, nan, 200).isNull());
  // Any JSON value goes as content.
  const auto payload = QRCodeManager::parseQRCodeString(QRCodeManager::createQRCodeStringWithType(-3, 12.5));
  ASSERT_TRUE(payload);
  EXPECT_EQ(*payload, (QJsonObject{{"type", -3}, {"content", 12.5}}));
}

TEST_F(QRCodeManagerTest, Base64PartLosesEveryPrefixOfThePage) {
  const QString page = QStringLiteral("p.test/detect.html");
  EXPECT_EQ(QRCodeManager::getBase64(QStringLiteral("p.test/detect.html?info=QUJD"), page), QStringLiteral("QUJD"));
  // Both "p.test/detect.html?k=" and "p.test/detect.html?info=" are cut wherever they stand, which
  // leaves "x1" and "Q" joined.
  EXPECT_EQ(QRCodeManager::getBase64(QStringLiteral("p.test/detect.html?k=x1p.test/detect.html?info=Q"), page),
            QStringLiteral("x1Q"));
  // Text on another page comes back whole, not empty, so a result alone does not prove that a
  // prefix was found.
  EXPECT_EQ(QRCodeManager::getBase64(QStringLiteral("q.test/detect.html?info=Q"), page),
            QStringLiteral("q.test/detect.html?info=Q"));
}

TEST_F(QRCodeManagerTest, BrandedEditionReadsOnlyTheDefaultPageHost) {
  // Cuts the 12 characters of "/detect.html", so "p.test/detect.html" would give "p.test". The
  // default page has to end in that path.
  const QString host = QRCodeManager::defaultDetectPage().chopped(QStringLiteral("/detect.html").size());
  EXPECT_EQ(QRCodeManager::primaryDetectHost(true), host);
  EXPECT_EQ(QRCodeManager::secondaryDetectHost(true), host);
  EXPECT_EQ(QRCodeManager::primaryDetectHost(false), platform::Deployment::stringForKey("officialWebDomain"));
  EXPECT_EQ(QRCodeManager::secondaryDetectHost(false), platform::Deployment::stringForKey("stagingPortalWebDomain"));
}

// --- Images ---

// The encoder's modules of the bytes at the level, as rows of booleans.
std::vector<std::vector<bool>> modulesOf(const QByteArray& bytes, QRecLevel level) {
  // Version 0 lets the library pick the smallest code that holds the bytes. The result belongs to
  // the caller and is released through QRcode_free; a null result becomes an empty grid.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                        level),
      &QRcode_free);
  std::vector<std::vector<bool>> rows;
  if (!code) return rows;
  for (int y = 0; y < code->width; ++y) {
    rows.emplace_back();
    // The modules are stored row by row, one byte each, and only the lowest bit is the colour; the
    // other bits describe the module's role and must be masked off.
    for (int x = 0; x < code->width; ++x) rows.back().push_back(code->data[y * code->width + x] & 1);
  }
  return rows;
}

// Reads the image back as modules of `moduleCount` plus the quiet zone, sampling each module's
// centre; also checks that every pixel is pure black or white (no interpolation).
std::vector<std::vector<bool>> readModules(const QImage& image, int moduleCount) {
  const int side = moduleCount + 2 * QRCodeManager::kQuietZoneModules;
  // May be fractional: 33 modules on 300 pixels give about 9.09, so drawn modules can differ in
  // width by a pixel.
  const double step = static_cast<double>(image.width()) / side;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      EXPECT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << x << "," << y;
      // Stops at the first grey or coloured pixel; a smoothed image would otherwise report
      // thousands of failures.
      if (p != qRgb(0, 0, 0) && p != qRgb(255, 255, 255)) return {};
    }
  }
  std::vector<std::vector<bool>> rows;
  for (int my = 0; my < side; ++my) {
    std::vector<bool> row;
    for (int mx = 0; mx < side; ++mx) {
      // The half step lands inside the module even when its edges are rounded. With 33 modules on
      // 300 pixels, module 0 is read at pixel 4 and module 32 at pixel 295.
      const bool black =
          image.pixel(static_cast<int>((mx + 0.5) * step), static_cast<int>((my + 0.5) * step)) == qRgb(0, 0, 0);
      const bool inQuiet = mx < QRCodeManager::kQuietZoneModules || my < QRCodeManager::kQuietZoneModules ||
                           mx >= side - QRCodeManager::kQuietZoneModules ||
                           my >= side - QRCodeManager::kQuietZoneModules;
      if (inQuiet) {
        EXPECT_FALSE(black) << "quiet zone " << mx << "," << my;
      } else {
        row.push_back(black);
      }
    }
    // Rows lying wholly in the quiet zone stay empty and are left out, so the result has the same
    // shape as the encoder's grid and compares directly.
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

TEST_F(QRCodeManagerTest, ImagesHoldTheEncodersModulesAtTheirLevels) {
  // The Greek letters take two bytes each in UTF-8, so the comparison also fixes the text encoding
  // used for drawing.
  const QString text = QStringLiteral("login:5f0c-κλειδί-ab91");
  const auto textModules = modulesOf(text.toUtf8(), QR_ECLEVEL_L);
  ASSERT_FALSE(textModules.empty());
  // Level L makes a smaller code than the default for this text: the level is told apart.
  ASSERT_NE(textModules.size(), modulesOf(text.toUtf8(), QR_ECLEVEL_M).size());
  const QImage textImage = QRCodeManager::createQRCodeImageWithString(text, 300);
  ASSERT_EQ(textImage.size(), QSize(300, 300));
  EXPECT_EQ(readModules(textImage, static_cast<int>(textModules.size())), textModules);

  const QString url = QStringLiteral("https://127.0.0.1:8443/detect.html?k=Zx81");
  const auto urlModules = modulesOf(url.toLatin1(), QR_ECLEVEL_M);
  // A fractional side is rounded up: 250.4 gives 251, where rounding to the nearest would give
  // 250.
  const QImage urlImage = QRCodeManager::createQRCodeImageWithURL(url, 250.4);
  ASSERT_EQ(urlImage.size(), QSize(251, 251));
  EXPECT_EQ(readModules(urlImage, static_cast<int>(urlModules.size())), urlModules);

  const QString link = QRCodeManager::createQRCodeStringWithType(1, kInvitation);
  const auto linkModules = modulesOf(link.toLatin1(), QR_ECLEVEL_M);
  const QImage natural = QRCodeManager::createQRCodeCIImageWithType(1, kInvitation);
  // The natural image has one pixel per module, quiet zone included on both sides.
  const int naturalSide = static_cast<int>(linkModules.size()) + 2 * QRCodeManager::kQuietZoneModules;
  ASSERT_EQ(natural.size(), QSize(naturalSide, naturalSide));
  EXPECT_EQ(readModules(natural, static_cast<int>(linkModules.size())), linkModules);
  const QImage scaled = QRCodeManager::createQRCodeImageWithType(1, kInvitation, 400);
  ASSERT_EQ(scaled.size(), QSize(400, 400));
  EXPECT_EQ(readModules(scaled, static_cast<int>(linkModules.size())), linkModules);

  QLabel shown;
  shown.setPixmap(QPixmap::fromImage(scaled));
  shown.resize(scaled.size());
  EXPECT_FALSE(testsupport::saveSnapshot(&shown, QStringLiteral("qrcode_invitation_link")).isNull());
}

TEST_F(QRCodeManagerTest, SmallerSidesThanTheCodeGiveTheNaturalImage) {
  const QImage natural = QRCodeManager::createQRCodeCIImageWithType(1, kInvitation);
  ASSERT_FALSE(natural.isNull());
  // Zero, negative, too small, exactly equal and NaN all keep the image as it is. NaN compares
  // false with every number, so a reordered size check could treat it differently from the other
  // sides.
  for (double side : {0.0, -5.0, 10.0, static_cast<double>(natural.width()), std::nan("")}) {
    SCOPED_TRACE(side);
    EXPECT_EQ(QRCodeManager::creatNonInterpolatedUIImageFormCIImage(natural, side), natural);
  }
  EXPECT_EQ(QRCodeManager::createQRCodeImageWithType(1, kInvitation, 10), natural);
}

}  // namespace
