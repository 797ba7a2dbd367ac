#pragma once

#include <QString>

// The directories the program writes to. Tests point them at temporary folders.
class Paths final {
public:
    // The user's documents folder (created when missing); empty when the platform has none.
    static QString documentsDir();
    static QString tempDir();
    // The image cache folder.
    static QString cacheDir();
    // The application's own data folder (created when missing); empty when it cannot be made.
    static QString dataDir();
    // A folder of the app's own for its lock and socket, 0700 and the user's: "tavrin" in the user's
    // runtime folder when that is private, else "tavrin-<uid>" in the temporary folder once it is
    // checked to be the user's alone; empty when neither can be had.
    static QString runtimeDir();

    static void setDocumentsDirForTesting(const QString& dir);
    static void setTempDirForTesting(const QString& dir);
    static void setDataDirForTesting(const QString& dir);
};
