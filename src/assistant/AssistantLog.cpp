/*
 * Defines the logging category for the assistant code, used with the qC logging macros.
 */
#include "assistant/AssistantLog.h"

Q_LOGGING_CATEGORY(lcAssistant, "tavrin.assistant")
