/*
 * Defines the logging category that the materials code writes its warnings under.
 */
#include "materials/MaterialsLog.h"

Q_LOGGING_CATEGORY(lcMaterials, "tavrin.materials")
