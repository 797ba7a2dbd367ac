#include "assignments/AssignmentsLog.h"

// Defines the category under which failed assignment fetches are warned.
Q_LOGGING_CATEGORY(lcAssignments, "tavrin.assignments")
