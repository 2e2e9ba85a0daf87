#pragma once
// Which features the running build offers: switches fixed once, at creation, from the edition
// ("LANGUAGE_SET") and the deployment ("DOMAIN_SET") of the bundle configuration.
#include <QString>

class FeatureControl {
 public:
  // The single holder, created on first use (thread-safe).
  static const FeatureControl& instance();

  // The edition's name: "LANGUAGE_SET", or the empty text when the key is absent.
  static QString bv_languageSET();
  // The branded edition.
  static bool isTessalorne();

  bool disableQAndA() const { return disableQAndA_; }
  bool showGroupPrivateChat() const { return showGroupPrivateChat_; }
  bool disableMarketing() const { return disableMarketing_; }
  bool disableICloud() const { return disableICloud_; }
  bool disableSB() const { return disableSB_; }
  bool disablePhoneSearch() const { return disablePhoneSearch_; }
  bool disableEditMessage() const { return disableEditMessage_; }
  bool disableDeleteForAll() const { return disableDeleteForAll_; }
  bool disableReadToDelete() const { return disableReadToDelete_; }
  bool disableGroupCall() const { return disableGroupCall_; }
  bool disableBoard() const { return disableBoard_; }
  bool showDeleteMsg() const { return showDeleteMsg_; }
  bool showNeedDecodeMsg() const { return showNeedDecodeMsg_; }
  bool showMomment() const { return showMomment_; }
  bool mommentCommentOnlyFirend() const { return mommentCommentOnlyFirend_; }
  bool disableDraftSync() const { return disableDraftSync_; }
  bool disableBusinessAccount() const { return disableBusinessAccount_; }
  bool disableRemindOthers() const { return disableRemindOthers_; }
  bool disableReminder() const { return disableReminder_; }
  bool disableWSSocket() const { return disableWSSocket_; }
  bool showRmoveMemberInCard() const { return showRmoveMemberInCard_; }
  bool supportAlbum() const { return supportAlbum_; }
  bool supportCustomSticker() const { return supportCustomSticker_; }
  bool enableNewGetMessage() const { return enableNewGetMessage_; }

  // A holder built from the given edition and deployment, as instance() builds its own (tests).
  static FeatureControl makeForEdition(const QString& languageSet, const QString& domainSet);

 private:
  FeatureControl(const QString& languageSet, const QString& domainSet);

  bool disableQAndA_ = false;
  bool showGroupPrivateChat_ = false;
  bool disableMarketing_ = false;
  bool disableICloud_ = false;
  bool disableSB_ = false;
  bool disablePhoneSearch_ = false;
  bool disableEditMessage_ = false;
  bool disableDeleteForAll_ = false;
  bool disableReadToDelete_ = false;
  bool disableGroupCall_ = false;
  bool disableBoard_ = false;
  bool showDeleteMsg_ = false;
  bool showNeedDecodeMsg_ = false;
  bool showMomment_ = false;
  bool mommentCommentOnlyFirend_ = false;
  bool disableDraftSync_ = false;
  bool disableBusinessAccount_ = false;
  bool disableRemindOthers_ = false;
  bool disableReminder_ = false;
  bool disableWSSocket_ = false;
  bool showRmoveMemberInCard_ = false;
  bool supportAlbum_ = false;
  bool supportCustomSticker_ = false;
  bool enableNewGetMessage_ = false;
};
