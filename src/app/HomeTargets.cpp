/*
 * Returns the one process-wide HomeTargets, constructed on first call.
 */
#include "app/HomeTargets.h"

HomeTargets& HomeTargets::instance() {
    static HomeTargets targets;
    return targets;
}
