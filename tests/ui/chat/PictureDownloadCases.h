#pragma once
// One table of picture-download answers over the kinds of conversation: the path and state the
// download answers with, and what a click on a picture not stored yet then does (opens the file,
// alerts, marks the message expired for good). The one-to-one and the group cell-click tests each
// click their real view's picture on the cases their kind asks.
#include <QString>
#include <QtGlobal>
#include <vector>

#include "core/foundation/BundleEx.h"
#include "ui/chat/ChatCellClicks.h"

namespace picturedownloadcases {

enum class File { None, Existing, Missing };
enum class Alert { None, Expired, Timeout, NoNetwork, Unknown };

struct Case {
  File file;
  qint64 state;
  bool opens;
  Alert alert;
  bool expired;
  // The kinds that ask the case.
  bool oneToOne;
  bool group;
};

inline std::vector<Case> cases() {
  return {
      // A downloaded file opens; one that is gone by then does nothing.
      {File::Existing, 0, true, Alert::None, false, false, true},
      {File::Missing, 0, false, Alert::None, false, false, true},
      // A timeout, a lost network or another error leave it to be tried again.
      {File::None, -1001, false, Alert::Timeout, false, true, false},
      {File::None, -1005, false, Alert::Timeout, false, true, false},
      {File::None, -599, false, Alert::Timeout, false, true, false},
      {File::None, -1009, false, Alert::NoNetwork, false, true, true},
      {File::None, 500, false, Alert::Unknown, false, true, true},
      {File::None, 404, false, Alert::Unknown, false, true, false},
      // Only the service's definitive answers mark the picture expired, for good: they come last.
      {File::None, 3, false, Alert::Expired, true, true, false},
      {File::None, 5, false, Alert::Expired, true, true, false},
      {File::None, 403, false, Alert::Expired, true, true, true},
  };
}

// The alert text the case expects ("" for none).
inline QString alertText(const Case& c) {
  switch (c.alert) {
    case Alert::None:
      return QString();
    case Alert::Expired:
      return chatcells::expiredFileAlertText().plainText();
    case Alert::Timeout:
      return foundation::localized(QStringLiteral("msg_timeout"));
    case Alert::NoNetwork:
      return foundation::localized(QStringLiteral("msg_no_network"));
    case Alert::Unknown:
      return QStringLiteral("%1 (%2)").arg(foundation::localized(QStringLiteral("msg_unknown_error"))).arg(c.state);
  }
  return QString();
}

}  // namespace picturedownloadcases
