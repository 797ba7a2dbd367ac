#pragma once

#include <QStringList>
#include <atomic>
#include <optional>

// The text of every page of a PDF file, as QtPdf reads it. Empty (no value) when the file cannot
// be read: damaged, protected by a password, not a PDF, without pages, or `stop` set while reading.
// Safe on any thread: QtPdf serialises its own library calls.
std::optional<QStringList> readPdfPageTexts(const QString& path, const std::atomic_bool* stop = nullptr);
