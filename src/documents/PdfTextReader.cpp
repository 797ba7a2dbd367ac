#include "documents/PdfTextReader.h"

#include "documents/DocumentsLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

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

void PdfTextReader::readFile(const QString& path) {
    start(QFileInfo(path).absoluteFilePath());
}

void PdfTextReader::readData(const QByteArray& data) {
    start(QStringLiteral("-"));
    if (m_process) {
        m_process->write(data);
        m_process->closeWriteChannel();
    }
}

void PdfTextReader::start(const QString& argument) {
    cancel();
    m_output.clear();
    m_taken = 0;
    m_pages = 0;
    const QString helper = program();
    if (helper.isEmpty()) {
        qCWarning(lcDocuments).noquote() << QStringLiteral("PDF reader: no ") + kHelper + QStringLiteral(" installed");
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT finished(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    const PdfReadLimits limits = PdfTextReader::limits();
    m_process = new QProcess(this);
    m_process->setProgram(helper);
    // After "--" the path cannot read as an option of the helper's Qt.
    m_process->setArguments({QStringLiteral("--"), argument});
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->setChildProcessModifier([cpu = rlim_t(limits.cpuSeconds), memory = rlim_t(limits.memoryBytes)] {
        // Between fork and exec: setrlimit alone, which is safe there. Past the soft CPU limit the
        // helper gets SIGXCPU, past the hard one SIGKILL; an allocation past the memory limit fails.
        const rlimit cpuLimit{cpu, cpu + 1};
        const rlimit memoryLimit{memory, memory};
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CPU, &cpuLimit);
        setrlimit(RLIMIT_AS, &memoryLimit);
        setrlimit(RLIMIT_CORE, &noCore);
    });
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
    m_deadline->start(limits.wallMs);
    m_process->start(QIODevice::ReadWrite);
}

void PdfTextReader::takeOutput() {
    if (!m_process)
        return;
    const QByteArray chunk = m_process->readAllStandardOutput();
    m_taken += chunk.size();
    if (m_taken > limits().textBytes) {
        qCWarning(lcDocuments).noquote() << QStringLiteral("PDF reader: more text than the limit, stopped");
        end(false);
        return;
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
