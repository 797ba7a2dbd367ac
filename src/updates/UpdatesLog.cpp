/*
 * Defines the "tavrin.updates" logging category that the updates feed's warnings go to.
 */
#include "updates/UpdatesLog.h"

Q_LOGGING_CATEGORY(lcUpdates, "tavrin.updates")
