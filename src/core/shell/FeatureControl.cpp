/*
 * Derives the feature switches from two configuration texts, the edition and the deployment. The
 * shared holder reads both once and keeps its switches for the life of the process, whereas the
 * branded-edition test follows later configuration changes through a generation number.
 */
#include "core/shell/FeatureControl.h"

#include "core/foundation/BundleEx.h"
#include "platform/Bundle.h"

namespace {
const QString kDomainSetKey = QStringLiteral("DOMAIN_SET");
const QString kBrandedEdition = QStringLiteral("Tessalorne");
// The staging deployment (deployment code 1) fetches with the newer per-topic scheme.
const QString kStagingDeployment = QStringLiteral("ST");
}  // namespace

const FeatureControl& FeatureControl::instance() {
  static const FeatureControl control(bv_languageSET(), platform::Bundle::stringForKey(kDomainSetKey));
  return control;
}

QString FeatureControl::bv_languageSET() {
  return BundleEx::bv_languageSET();
}

bool FeatureControl::isTessalorne() {
  // Asked for every colour a row paints: the answer is kept while the configuration is the same.
  thread_local quint64 seen = 0;
  thread_local bool branded = false;
  const quint64 generation = platform::Bundle::configurationGeneration();
  // Generation 0 is never treated as cached, so the edition is read again on each such call. Being
  // thread-local, the remembered pair needs no lock, and each thread refreshes its own copy.
  if (generation == 0 || generation != seen) {
    branded = bv_languageSET() == kBrandedEdition;
    seen = generation;
  }
  return branded;
}

FeatureControl FeatureControl::makeForEdition(const QString& languageSet, const QString& domainSet) {
  return FeatureControl(languageSet, domainSet);
}

// Switches not assigned here keep the false from their declarations. The edition must match
// exactly, including case; any other text, even an empty one, takes the else branch.
FeatureControl::FeatureControl(const QString& languageSet, const QString& domainSet) {
  if (languageSet == kBrandedEdition) {
    disableWSSocket_ = true;
    showRmoveMemberInCard_ = true;
    supportAlbum_ = false;
    supportCustomSticker_ = false;
    disableBoard_ = true;
  } else {
    supportAlbum_ = true;
    supportCustomSticker_ = true;
  }
  disableDraftSync_ = true;
  showDeleteMsg_ = false;
  showNeedDecodeMsg_ = true;
  enableNewGetMessage_ = domainSet == kStagingDeployment;
}
