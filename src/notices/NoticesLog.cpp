/*
 * Defines the "tavrin.notices" logging category the notice code writes its warnings to.
 */
#include "notices/NoticesLog.h"

Q_LOGGING_CATEGORY(lcNotices, "tavrin.notices")
