/*
 * Forwards each call to one shared JsonSettings, built on first use, so getters, generation and
 * replacement all work on the same settings.
 */
#include "platform/Deployment.h"

#include "platform/JsonSettings.h"

namespace platform {

namespace {

JsonSettings& settings() {
  static JsonSettings current(QStringLiteral("Deployment"), QStringLiteral(":/config/deployment.json"),
                              QStringLiteral("DNMR_DEPLOYMENT_CONFIG"));
  return current;
}

}  // namespace

QVariant Deployment::objectForKey(const QString& key) {
  return settings().value(key);
}

QString Deployment::stringForKey(const QString& key) {
  return settings().text(key);
}

// Two separate calls could have a replacement between them and pair old values with the new
// generation.
QVariantMap Deployment::allSettings(quint64& generation) {
  return settings().all(generation);
}

quint64 Deployment::generation() {
  return settings().generation();
}

bool Deployment::overrideConfigurationFile(const QString& path) {
  return settings().replaceWithFile(path);
}

}  // namespace platform
