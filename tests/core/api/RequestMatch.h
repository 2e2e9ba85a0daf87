#pragma once
// Comparing the requests of one call made in two forms: with positional arguments and filled by
// name. A recorded request is reduced to what stays the same when the same call is sent twice:
// method, path, query, body and headers, without the per-request values (request id, nonce, time
// stamp, signature, multipart boundary, arrival time).
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "ApiTestSupport.h"

namespace apitest {

inline QJsonObject repeatable(QJsonObject seen) {
  seen.remove(QStringLiteral("time"));
  // A multipart body differs by its boundary; its parsed parts remain.
  if (seen.value(QStringLiteral("multipart")).isArray()) seen.remove(QStringLiteral("body"));
  QJsonObject headers = seen.value(QStringLiteral("headers")).toObject();
  for (const char* name : {"x-request-id", "x-nonce", "x-timestamp", "x-signature", "content-length"})
    headers.remove(QString::fromLatin1(name));
  const QString type = headers.value(QStringLiteral("content-type")).toString();
  if (!type.isEmpty()) headers.insert(QStringLiteral("content-type"), type.section(QLatin1Char(';'), 0, 0));
  seen.insert(QStringLiteral("headers"), headers);
  return seen;
}

// The last two requests of a list, reduced; empty objects when there are fewer.
inline std::pair<QJsonObject, QJsonObject> lastTwo(const QJsonArray& requests) {
  const qsizetype n = requests.size();
  if (n < 2) return {};
  return {repeatable(requests.at(n - 2).toObject()), repeatable(requests.at(n - 1).toObject())};
}

// One call in both forms and the path its request goes to.
struct BothForms {
  const char* name;
  QString path;
  std::function<void(api::DataCompletion)> positional;
  std::function<void(api::DataCompletion)> named;
};

// Makes each call in both forms, one after the other, and expects the service to have seen the
// same request twice.
inline void expectSameRequests(testsupport::ServiceEmulator& emulator, const std::vector<BothForms>& calls) {
  for (const BothForms& call : calls) {
    SCOPED_TRACE(call.name);
    for (const auto& form : {call.positional, call.named}) {
      Capture capture;
      form(capture.completion());
      ASSERT_TRUE(capture.wait());
    }
    const auto [positional, named] = lastTwo(emulator.requests(call.path));
    ASSERT_EQ(positional.value(QStringLiteral("rawPath")).toString(), call.path);
    EXPECT_EQ(named, positional);
  }
}

}  // namespace apitest
