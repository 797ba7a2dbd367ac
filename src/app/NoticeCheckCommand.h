#pragma once

// `tavrin --check-notices [--if-due]`: one check of the university's notice lists without a window or a
// running instance. New entries are announced on the desktop; a click on an announcement, for as long as
// the process waits for one, asks Tavrin (the running window or a new one) to show the list or the entry.
// Returns the exit code: 0 whenever the check ran, a page that failed included.
int runNoticeCheckCommand(int argc, char* argv[], bool onlyWhenDue);
