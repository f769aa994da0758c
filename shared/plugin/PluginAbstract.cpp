/*
 * Ties a plug-in to its QObject parent's lifetime; the destructor does not call shutdown().
 */
#include "PluginAbstract.h"

PluginAbstract::PluginAbstract(QObject* parent) : QObject(parent) {}

PluginAbstract::~PluginAbstract() = default;
