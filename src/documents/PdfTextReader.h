#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class QProcess;
class QTimer;

// What one PDF may cost the helper that reads it before it is given up as unreadable.
struct PdfReadLimits {
    int cpuSeconds = 30;
    qint64 memoryBytes = qint64(2) << 30; // address space
    int wallMs = 90000;
    qint64 textBytes = qint64(64) << 20; // page texts kept, at most

    bool operator==(const PdfReadLimits&) const = default;
};

// Reads the page texts of a PDF in the helper program tavrin-pdftext, a process of its own with
// limits on its CPU time and memory (setrlimit) and on the time it takes (killed when it is up):
// a document that never finishes, or would take all memory, costs only that process. Every page
// the PDF library shows or searches is parsed the same way, so the viewer has the helper read a
// document before it shows it. Runs on the event loop of its thread, without waiting in it.
class PdfTextReader final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfTextReader)
public:
    // Texts: the index's reads, every page's text kept, at a lower priority than the window.
    // Count: the viewer's, pages counted as they are read, on a helper started ahead when there is one.
    enum class Keep { Texts, Count };

    explicit PdfTextReader(Keep keep, QObject* parent = nullptr);
    // Kills a helper still reading.
    ~PdfTextReader() override;

    void readFile(const QString& path);
    // Hands the bytes to the helper on its standard input.
    void readData(const QByteArray& data);
    // Stops reading; finished() does not come.
    void cancel();
    bool isReading() const;

    // The limits every reader started from now on applies (the same for the whole program).
    static void setLimits(const PdfReadLimits& limits);
    static PdfReadLimits limits();
    // The helper program: the one set here, else tavrin-pdftext beside the program or in
    // ../libexec/tavrin/ from it. Empty when there is none.
    static void setProgram(const QString& path);
    static QString program();
    // Starts a helper ahead for the next reader on the application's thread (the viewer's), unless
    // one waits already; it costs an idle process. spareProcessId() is its process id (0: none).
    static void prepareSpare();
    // Whether the memory limit applies (not in builds with AddressSanitizer, which cannot run under it).
    static bool limitsMemory();
    static qint64 spareProcessId();

Q_SIGNALS:
    // The helper has loaded the document, of so many pages (none read yet).
    void opened(int pages);
    // So many pages are read.
    void pagesRead(int pages);
    // Every page's text (kept only with Keep::Texts), or none when the document could not be read:
    // damaged, not a PDF, without pages, beyond a limit, or no helper to read it.
    void finished(const std::optional<QStringList>& pages);

private:
    void start(const QByteArray& kind, const QByteArray& payload);
    void takeOutput();
    void end(bool read);

    Keep m_keep;
    QProcess* m_process = nullptr;
    QTimer* m_deadline;
    QByteArray m_header; // the page count's line, until its end comes
    QByteArray m_output;
    qint64 m_taken = 0;
    int m_pages = 0;
    int m_pageCount = -1; // unknown until the helper says
};
