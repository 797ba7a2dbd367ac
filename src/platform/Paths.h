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

    static void setDocumentsDirForTesting(const QString& dir);
    static void setTempDirForTesting(const QString& dir);
    static void setDataDirForTesting(const QString& dir);
};
