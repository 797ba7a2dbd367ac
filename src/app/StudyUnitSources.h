#pragma once

#include "assistant/StudySources.h"

class DocumentSearch;

// The study assistant's sources: the passages the document search finds in the downloaded units.
// Asking for them first brings the index up to date with the documents folder, so a unit
// downloaded since is read; a question answers from what is indexed by then.
StudySources downloadedStudyUnits(DocumentSearch& search);
