// tavrin-pdftext [--] FILE | -
// tavrin-pdftext < REQUEST
// Writes the page count of a PDF (FILE, or standard input with "-") and a newline to standard
// output once it is loaded, then the text of every page in UTF-8, each followed by a form feed, as
// soon as that page is read. Without arguments it
// reads a request on standard input: "file", a newline and the path, or "data", a newline and the
// document itself; so the program can start it before it knows the document. Exits 0 once every page is
// written, 2 when the document cannot be read (damaged, protected by a password, not a PDF, or
// without pages), 1 on a wrong command line. Tavrin runs it under limits of CPU time, memory and
// time (PdfTextReader), so that a document that never finishes costs only this process.

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>

#include <cstdio>

namespace {

// "file\n" and a path, or "data\n" and the document's bytes, up to the end of standard input.
bool readRequest(QString* path, QByteArray* data) {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return false;
    const QByteArray request = in.readAll();
    const qsizetype end = request.indexOf('\n');
    const QByteArray kind = request.left(end);
    if (kind == "file")
        *path = QFile::decodeName(request.mid(end + 1));
    else if (kind == "data")
        *data = request.mid(end + 1);
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("--"))
        arguments.removeFirst();
    QString path;
    QByteArray data;
    if (arguments.isEmpty()) {
        if (!readRequest(&path, &data))
            return 1;
    } else if (arguments.size() == 1 && arguments.first() != QLatin1String("-")) {
        path = arguments.first();
    } else if (arguments.size() == 1) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return 2;
        data = in.readAll();
    } else {
        std::fputs("usage: tavrin-pdftext [--] FILE | -\n       tavrin-pdftext < REQUEST\n", stderr);
        return 1;
    }
    QPdfDocument document;
    QBuffer input(&data);
    QPdfDocument::Error error = QPdfDocument::Error::None;
    if (path.isEmpty()) {
        input.open(QIODevice::ReadOnly);
        document.load(&input);
        error = document.status() == QPdfDocument::Status::Ready ? QPdfDocument::Error::None : document.error();
    } else {
        error = document.load(path);
    }
    // A document without pages has nothing to show or search: it is one that did not load right.
    const int count = document.pageCount();
    if (error != QPdfDocument::Error::None || count <= 0)
        return 2;
    // The page count first: the document has loaded, which the program may then do as well.
    std::printf("%d\n", count);
    if (std::fflush(stdout) != 0)
        return 2;
    for (int page = 0; page < count; ++page) {
        QString text = document.getAllText(page).text();
        text.replace(QLatin1Char('\f'), QLatin1Char(' '));
        const QByteArray utf8 = text.toUtf8() + '\f';
        if (std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout) != size_t(utf8.size()) ||
            std::fflush(stdout) != 0)
            return 2;
    }
    return 0;
}
