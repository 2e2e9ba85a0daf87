#pragma once
// The model behind the safe-box window's add and delete actions: pictures, videos, files and
// typed texts become safe-box items of the signed-in account, each with a zip password of its
// own, their files written into the account's safe-box folder; once an item is complete it is
// announced with "D_NOTIFICATION_KEEP_NAME_ADD_UPLOAD" and the servicer uploads it. Deleting asks
// the server first (when the account holds a safe-box key) and then removes rows and files.
//
// Called on the GUI thread; the file work, database writes and the server call run off it, and
// every completion is delivered on the main queue while the model exists.
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include "core/foundation/DNMRBaseModel.h"
#include "core/safebox/SafeBoxMessage.h"

class HashKey;

class SafeBoxViewModel : public DNMRBaseModel {
  Q_OBJECT

 public:
  using Completion = std::function<void()>;
  using DeleteCompletion = std::function<void(bool deleted)>;

  explicit SafeBoxViewModel(QObject* parent = nullptr);

  // Each completion is called once: when the item is complete, or when it could not be made (the
  // user is then told through showError, and no half-made row is left behind).
  void createSafeBoxWithImage(const QImage& image, Completion completion);
  void createSafeBoxWithVideoUrl(const QUrl& videoUrl, Completion completion);
  void createSafeBoxWithFileUrl(const QUrl& fileUrl, Completion completion);
  void createSafeBoxWithText(const QString& text);

  // True when the items are gone (the server agreed, or no key is held); false when the server
  // call failed, in which case nothing was deleted.
  void deleteSafeBoxWithItems(const QList<SafeBoxMessagePtr>& items, const std::shared_ptr<HashKey>& safeboxKey,
                              DeleteCompletion completion);
};
