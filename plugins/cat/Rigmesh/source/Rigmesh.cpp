#include "Rigmesh.h"

Rigmesh::Rigmesh(QObject* parent) : QObject(parent) {}
