#include "cloud/CloudLog.h"

// The key file and the sign-in have always logged as the application itself;
// the name stays so that existing log filters keep catching them.
Q_LOGGING_CATEGORY(lcCloud, "tavrin.app")
