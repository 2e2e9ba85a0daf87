/*
 * Gathers the lookup keys in one place, some as C strings and some as references to keys shared
 * with the rest of the program. Some keys are short identifiers and others whole English
 * sentences, but both are used the same way: the string itself is what gets looked up, so
 * rewording a sentence here changes the key and not merely the text.
 */
#pragma once
// Interface-text keys of the login window, the logout dialog and the upgrade prompt, looked up
// with foundation::localized().
#include "core/foundation/TextKeys.h"
namespace logintext {

// Shared buttons and messages.
inline const QString& kBtnCancel = foundation::textkey::kCancel;
// Captions of the confirmation panel that the deleting logout opens.
inline constexpr const char* kBtnNo = "btn_no";
inline constexpr const char* kBtnYes = "btn_yes";
inline constexpr const char* kItemLogout = "item_logout";
// Taken from the foundation keys, like cancel above, so a change there reaches the login texts
// too.
inline const QString& kMsgNoNetwork = foundation::textkey::kNoNetwork;
inline const QString& kMsgTimeout = foundation::textkey::kTimeout;
inline const QString& kMsgUnknownError = foundation::textkey::kUnknownError;

// Logout dialog.
inline constexpr const char* kLogoutFrom = "Logout from %@";
// Shown only in the confirmation before deletion; a plain logout keeps the data and must not use
// it.
inline constexpr const char* kLogoutQuestion =
    "Do you want to logout? Local data, including account information, contacts and chat history will be removed.";
inline constexpr const char* kLogoutAndDeleteData = "Logout and delete data";
// What each of the dialog's two logout buttons does with the local data.
inline constexpr const char* kLogoutChoices =
    "Log Out keeps this account's local data on this computer, including account information, contacts and chat "
    "history. Logout and delete data removes it.";

// Upgrade prompt.
inline constexpr const char* kBtnUpgrade = "btn_upgrade";
// Belongs to the optional update only; a required one offers no such button.
inline constexpr const char* kBtnLater = "btn_later";
inline constexpr const char* kUpdateReasonApp = "update_reason_app";
inline constexpr const char* kMsgWhatsNew = "msg_whats_new";
inline constexpr const char* kMsgVersionLabel = "msg_version_label";

// Login window.
inline constexpr const char* kLogMeInAutomatically = "Log me in automatically";
inline constexpr const char* kPressToReload = "Press to reload the QR code";
inline constexpr const char* kMsgAppVersion = "msg_app_version";
inline constexpr const char* kTitleFeedback = "title_feedback";
inline constexpr const char* kEmailPlaceholder = "setting_account_email_label";
inline constexpr const char* kInputPasswd = "input_passwd";
inline constexpr const char* kBtnLogin = "btn_login";
inline constexpr const char* kLoginByQRCode = "Login by QR code";
inline constexpr const char* kQRCodeDescription =
    "Open Brisvane on your phone and tap the QR code icon on the search bar";
// The verify code panel spells out this key and "msg_change_email_holder" in constants of its own,
// so a renamed key has to be changed there as well.
inline constexpr const char* kForgotPassword = "Forgot Password";
inline constexpr const char* kIncorrectPassword = "incorrect_password";
inline constexpr const char* kMsgChangeEmailHolder = "msg_change_email_holder";
inline constexpr const char* kMsgEnterPasswd = "msg_enter_passwd";
inline constexpr const char* kMsgForgetPasswordOk = "msg_forget_password_ok";

}  // namespace logintext
