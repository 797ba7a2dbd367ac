#include "documents/PdfTextReader.h"

#include "documents/DocumentsLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>
#include <sys/time.h>

namespace {

struct Shared {
    QMutex mutex;
    PdfReadLimits limits;
    QString program;
};

Shared& shared() {
    static Shared state;
    return state;
}

const QLatin1String kHelper("tavrin-pdftext");

// AddressSanitizer reserves terabytes of address space for its shadow memory: a helper built with it
// cannot even start under an address-space limit, so sanitizer builds leave that one limit out.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLimitAddressSpace = false;
#else
constexpr bool kLimitAddressSpace = true;
#endif
#else
constexpr bool kLimitAddressSpace = true;
#endif

// Starts the helper under the limits; it waits for its request on standard input. A helper in the
// background yields the cores to the window (the index reads while the student works).
QProcess* launch(const QString& helper, const PdfReadLimits& limits, bool background, QObject* parent) {
    auto* process = new QProcess(parent);
    process->setProgram(helper);
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setChildProcessModifier(
        [cpu = rlim_t(limits.cpuSeconds), memory = rlim_t(limits.memoryBytes), background] {
            // Between fork and exec: setrlimit alone, which is safe there. Past the soft CPU limit the
            // helper gets SIGXCPU, past the hard one SIGKILL; an allocation past the memory limit fails.
            const rlimit cpuLimit{cpu, cpu + 1};
            const rlimit memoryLimit{memory, memory};
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CPU, &cpuLimit);
            if (kLimitAddressSpace)
                setrlimit(RLIMIT_AS, &memoryLimit);
            setrlimit(RLIMIT_CORE, &noCore);
            if (background)
                setpriority(PRIO_PROCESS, 0, 10);
        });
    process->start(QIODevice::ReadWrite);
    return process;
}

// A helper started ahead for the viewer, so that showing a document does not wait for a process
// to start (about 20 ms). Used on the application's thread only.
struct Spare {
    QPointer<QProcess> process;
    QString helper;
    PdfReadLimits limits;
};

Spare& spare() {
    static Spare waiting;
    return waiting;
}

bool onApplicationThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void discardSpare() {
    if (QProcess* process = spare().process) {
        process->kill();
        process->waitForFinished(1000);
        delete process;
    }
}

// The spare, if it runs (or is starting) with these limits; null otherwise.
QProcess* takeSpare(const QString& helper, const PdfReadLimits& limits) {
    if (!onApplicationThread() || !spare().process)
        return nullptr;
    if (spare().process->state() == QProcess::NotRunning || spare().helper != helper || spare().limits != limits) {
        discardSpare();
        return nullptr;
    }
    QProcess* process = spare().process;
    spare().process = nullptr;
    return process;
}

} // namespace

PdfTextReader::PdfTextReader(Keep keep, QObject* parent)
    : QObject(parent)
    , m_keep(keep)
    , m_deadline(new QTimer(this)) {
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        qCWarning(lcDocuments).noquote() << QStringLiteral("PDF reader: took too long, stopped");
        end(false);
    });
}

PdfTextReader::~PdfTextReader() {
    cancel();
}

void PdfTextReader::setLimits(const PdfReadLimits& limits) {
    QMutexLocker lock(&shared().mutex);
    shared().limits = limits;
}

PdfReadLimits PdfTextReader::limits() {
    QMutexLocker lock(&shared().mutex);
    return shared().limits;
}

void PdfTextReader::setProgram(const QString& path) {
    QMutexLocker lock(&shared().mutex);
    shared().program = path;
}

QString PdfTextReader::program() {
    {
        QMutexLocker lock(&shared().mutex);
        if (!shared().program.isEmpty())
            return shared().program;
    }
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {here.filePath(kHelper), here.filePath(QStringLiteral("../libexec/tavrin/") + kHelper)}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return {};
}

bool PdfTextReader::isReading() const {
    return m_process != nullptr;
}

void PdfTextReader::prepareSpare() {
    if (!onApplicationThread())
        return;
    const QString helper = program();
    const PdfReadLimits limits = PdfTextReader::limits();
    if (helper.isEmpty() || (spare().process && spare().process->state() != QProcess::NotRunning &&
                             spare().helper == helper && spare().limits == limits))
        return;
    discardSpare();
    // Killed as the application ends, before its children go (a running process would complain).
    static const bool routine = [] {
        qAddPostRoutine(discardSpare);
        return true;
    }();
    Q_UNUSED(routine);
    spare() = {launch(helper, limits, false, QCoreApplication::instance()), helper, limits};
}

bool PdfTextReader::limitsMemory() {
    return kLimitAddressSpace;
}

qint64 PdfTextReader::spareProcessId() {
    return onApplicationThread() && spare().process ? spare().process->processId() : 0;
}

void PdfTextReader::readFile(const QString& path) {
    start("file\n", QFile::encodeName(QFileInfo(path).absoluteFilePath()));
}

void PdfTextReader::readData(const QByteArray& data) {
    start("data\n", data);
}

void PdfTextReader::start(const QByteArray& kind, const QByteArray& payload) {
    cancel();
    m_output.clear();
    m_header.clear();
    m_taken = 0;
    m_pages = 0;
    m_pageCount = -1;
    const QString helper = program();
    if (helper.isEmpty()) {
        qCWarning(lcDocuments).noquote() << QStringLiteral("PDF reader: no ") + kHelper + QStringLiteral(" installed");
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT finished(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    const PdfReadLimits limits = PdfTextReader::limits();
    // The index keeps texts and reads in the background; the viewer counts pages and waits for them.
    const bool background = m_keep == Keep::Texts;
    m_process = background ? nullptr : takeSpare(helper, limits);
    if (m_process)
        m_process->setParent(this);
    else
        m_process = launch(helper, limits, background, this);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &PdfTextReader::takeOutput);
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        takeOutput();
        if (!m_process)
            return; // over the text limit while taking the rest
        end(status == QProcess::NormalExit && code == 0);
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(false);
    });
    if (m_process->state() == QProcess::NotRunning && m_process->error() == QProcess::FailedToStart) {
        end(false);
        return;
    }
    m_deadline->start(limits.wallMs);
    // In two writes: a document of many megabytes is not copied to go after its kind.
    m_process->write(kind);
    m_process->write(payload);
    m_process->closeWriteChannel();
}

void PdfTextReader::takeOutput() {
    if (!m_process)
        return;
    QByteArray chunk = m_process->readAllStandardOutput();
    m_taken += chunk.size();
    // Only texts kept take memory: counting pages takes none.
    if (m_keep == Keep::Texts && m_taken > limits().textBytes) {
        qCWarning(lcDocuments).noquote() << QStringLiteral("PDF reader: more text than the limit, stopped");
        end(false);
        return;
    }
    if (m_pageCount < 0) {
        // The page count's line comes first.
        m_header += chunk;
        const qsizetype newline = m_header.indexOf('\n');
        if (newline < 0)
            return;
        bool number = false;
        m_pageCount = m_header.left(newline).toInt(&number);
        chunk = m_header.mid(newline + 1);
        m_header.clear();
        if (!number || m_pageCount <= 0) {
            end(false);
            return;
        }
        Q_EMIT opened(m_pageCount);
    }
    const int pages = m_pages + int(chunk.count('\f'));
    if (m_keep == Keep::Texts)
        m_output += chunk;
    if (pages != m_pages) {
        m_pages = pages;
        Q_EMIT pagesRead(pages);
    }
}

void PdfTextReader::end(bool read) {
    cancel();
    if (!read) {
        Q_EMIT finished(std::nullopt);
        return;
    }
    // Every page the helper said the document has, or it did not finish.
    if (m_pages != m_pageCount) {
        Q_EMIT finished(std::nullopt);
        return;
    }
    QStringList pages;
    if (m_keep == Keep::Texts) {
        pages = QString::fromUtf8(m_output).split(QLatin1Char('\f'));
        pages.removeLast(); // after the last page's form feed
    } else {
        pages.resize(m_pages);
    }
    m_output.clear();
    Q_EMIT finished(pages);
}

void PdfTextReader::cancel() {
    m_deadline->stop();
    if (!m_process)
        return;
    QProcess* process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        // SIGKILL ends it at once, wherever it is; waiting only collects it.
        process->kill();
        process->waitForFinished(1000);
    }
    // Perhaps inside one of its own signals.
    process->deleteLater();
}
