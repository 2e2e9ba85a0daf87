// The texts of ConferenceConstants.h, defined once (docs/ARCHITECTURE.md, text constants).
#include "core/conference/ConferenceConstants.h"

namespace conference {

[[gnu::init_priority(101)]] const QString kSigningKeySetting = QStringLiteral("conferenceSigningKey");
[[gnu::init_priority(101)]] const QString kDefaultAvatarSetting = QStringLiteral("groupCallDefaultAvatarURL");
[[gnu::init_priority(101)]] const QString kOptionKeyAudioOnly = QStringLiteral("optionKeyAudioOnly");
[[gnu::init_priority(101)]] const QString kOptionKeySpeakerEnable = QStringLiteral("optionKeySpeakerEnable");

}  // namespace conference
