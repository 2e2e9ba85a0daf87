#pragma once
// Forwarding and multi-copy of the one-to-one chat view: both start the base's select mode with
// the clicked message ticked. Forward mode hands the ticked messages to the forward chooser and
// then to the chat base's forwarding entry; copy mode writes them to the clipboard as plain text,
// one line per message under day lines. GUI thread only; the callbacks hold the view weakly.
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "core/forward/ForwardModel.h"

class IMViewController;
class IMMessageItem;
class MessageProtocol;
class Contact;

struct ChatMessageSubject;
namespace immenu {
using MenuModel = ChatMessageSubject;
}

namespace imforward {

// What forwarding takes from the chat base: the forward-target chooser and the forwarding entry.
// Registered once at start; an unset service is logged and does nothing (an unset rule: no).
struct Services {
  using ChooserDone = std::function<void(const QList<ForwardModel::Target>& targets, bool showMessageSource)>;
  // BaseMessageViewController::showForwardChooseViewControllerWithSBContact(showSBContact,
  // showForwardFromOption, callback).
  std::function<void(IMViewController& vc, bool showSBContact, bool showForwardFromOption, ChooserDone done)>
      showForwardChooseViewController;
  // BaseMessageViewController::onForwardButton(targets, showMessageSource, messageObjects).
  std::function<void(IMViewController& vc, const QList<ForwardModel::Target>& targets, bool showMessageSource,
                     const QList<std::shared_ptr<MessageProtocol>>& messageObjects)>
      onForwardButton;
  // Whether the row's bubble item is a photo item whose image is not loaded yet.
  std::function<bool(const IMMessageItem& item)> isPhotoWithoutImage;
};

}  // namespace imforward

class IMViewForward {
 public:
  static constexpr qint64 kModeForward = 0;
  static constexpr qint64 kModeCopy = 2;
  static constexpr int kRetentionDays = 30;

  explicit IMViewForward(IMViewController& vc) : vc_(vc) {}

  static void setServices(imforward::Services services);
  static const imforward::Services& services();

  // Menu entries: the clicked row model or album photo.
  void forwardMessageByObject(const immenu::MenuModel& object);
  void multiCopyMessageByObject(const immenu::MenuModel& object);

  // The copied text of the records (row records and group records; others are skipped), in
  // server-time order to the second, under day lines.
  QString copiedText(const QList<std::shared_ptr<MessageProtocol>>& objects) const;
  // The sender's name on a copied line.
  QString senderName(const QString& sender) const;

 private:
  void start(qint64 mode, const immenu::MenuModel& object);
  bool canTick(const immenu::MenuModel& object) const;
  void onForwardConfirm();
  void onCopyConfirm();
  void onCancel();
  // Leaves select mode with nothing ticked and the input back.
  void finish();
  void setInputHidden(bool hidden);
  void showToast(const QString& text, const QString& iconType);

  IMViewController& vc_;
};
