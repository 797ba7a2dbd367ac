#pragma once

#include <QString>

// Everything Tavrin writes is readable by the user alone: its own folders 0700, its files 0600. The
// helpers also mend what an earlier version left readable by others, but only where it is the app's own.
namespace PrivateFiles {

// Creates `dir` with every missing parent as 0700, and makes `dir` itself 0700 when it already existed
// and belongs to the user. False when it cannot be made.
bool makeDir(const QString& dir);

// Makes a file the app wrote 0600 (a symbolic link is left alone). False when that fails.
bool restrictToUser(const QString& file);

// Creates `file` empty as 0600 unless it exists (nothing is truncated or followed), so that a library
// writing it afterwards keeps those permissions; an existing file of the user's is made 0600. False
// when the file cannot be made.
bool createForUser(const QString& file);

// True when `dir` is a real folder (no symbolic link) owned by the user and reachable by nobody else
// (0700): a folder fit for the app's lock, socket or temporary files.
bool isPrivateDir(const QString& dir);

// `base`/`name`, created 0700 when missing, or empty when what is there is not a private folder of the
// user's (someone else's, open to others, a symbolic link): a name others can guess in a shared folder
// is used only once it is checked to be the user's alone.
QString privateSubfolder(const QString& base, const QString& name);

} // namespace PrivateFiles
