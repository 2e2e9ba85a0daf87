#pragma once
#include <QString>
#include <QVariant>
#include <memory>

class BaseMessageViewController;
class Contact;
class QObject;
class QWidget;

// What a chat view asks of the main window. Every operation is optional: the defaults are what a
// main window that does not answer gives (nothing happens).
class BaseMessageViewControllerDelegate {
 public:
  virtual ~BaseMessageViewControllerDelegate() = default;
  virtual void onStickerButtonClick(BaseMessageViewController* /*vc*/, QWidget* /*stickerButton*/) {}
  // contact (the peer, or null for groups), the room, its room-id text, usage type (1 or 2 post,
  // 3 or 4 album), preset text, media and files (each may be empty).
  virtual void onCreateNote(const std::shared_ptr<Contact>& /*contact*/, const QVariant& /*roomInfo*/,
                            const QString& /*roomId*/, int /*usageType*/, const QString& /*preSetText*/,
                            const QVariantList& /*presetMedias*/, const QVariantList& /*preSetFiles*/) {}
  virtual void onAddToAlbum(const std::shared_ptr<Contact>& /*contact*/, const QVariant& /*roomInfo*/,
                            const QString& /*roomId*/, int /*usageType*/, const QVariantList& /*presetMedias*/) {}
  virtual void didPostOpen(const QVariant& /*post*/, BaseMessageViewController* /*vc*/) {}
  virtual void didPostEdit(const QVariant& /*post*/, BaseMessageViewController* /*vc*/) {}
  virtual void didChooseAlbum(const QVariant& /*post*/, BaseMessageViewController* /*vc*/) {}
  virtual void resizeWindow(BaseMessageViewController* /*vc*/) {}
  virtual void reloadAfterChange() {}
  // The object whose lifetime bounds the delegate (the main window's controller).
  virtual QObject* delegateObject() = 0;
};
