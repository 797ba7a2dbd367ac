/*
 * Defines the logging category for document search and download messages.
 */
#include "documents/DocumentsLog.h"

Q_LOGGING_CATEGORY(lcDocuments, "tavrin.documents")
