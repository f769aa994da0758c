/*
 * Ties the bridge to its QObject parent's lifetime; this base adds no state to release.
 */
#include "BridgeAbstract.h"

BridgeAbstract::BridgeAbstract(QObject* parent) : QObject(parent) {}

BridgeAbstract::~BridgeAbstract() = default;
