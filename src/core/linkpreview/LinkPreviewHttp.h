#pragma once
// One guarded GET of a link preview: the host is resolved and checked, the connection goes to
// the checked address (TLS still verifies the host's name), and every redirect target is checked
// the same way. Size, time and redirects are capped. Blocking: runs on a worker thread only.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QUrl>

namespace linkpreview {

// Why a fetch gave nothing; logged as its number, never with the link.
enum class FetchError {
  None = 0,
  NotFetchable = 1,    // not an http or https link
  RefusedAddress = 2,  // the host does not resolve to public addresses only
  ConnectFailed = 3,
  TlsFailed = 4,
  TimedOut = 5,
  TooLarge = 6,
  TooManyRedirects = 7,
  HttpStatus = 8,  // an answer other than 200 or a redirect
  BadResponse = 9,
  WrongType = 10,  // not a page where one was expected
};

struct Limits {
  qint64 maxPageBytes = 512 * 1024;
  qint64 maxImageBytes = 2 * 1024 * 1024;
  int maxRedirects = 3;
  int timeoutMs = 10000;  // for the page and its picture together
};

struct HttpResult {
  FetchError error = FetchError::None;
  QUrl url;  // where the answer came from, after redirects
  QByteArray contentType;
  QByteArray body;
};

HttpResult guardedGet(const QUrl& url, qint64 maxBytes, int maxRedirects, const QDeadlineTimer& deadline);

}  // namespace linkpreview
