#include "app/HomeTargets.h"

HomeTargets& HomeTargets::instance() {
    static HomeTargets targets;
    return targets;
}

QString laterUpdateNote() {
    return QStringLiteral("Arrives in a later update");
}
