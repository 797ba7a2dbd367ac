// tavrin-pdftext [--] FILE | -
// Writes the text of every page of a PDF (FILE, or standard input with "-") to standard output in
// UTF-8, each page followed by a form feed, as soon as that page is read. Exits 0 once every page is
// written, 2 when the document cannot be read (damaged, protected by a password, not a PDF, or
// without pages), 1 on a wrong command line. Tavrin runs it under limits of CPU time, memory and
// time (PdfTextReader), so that a document that never finishes costs only this process.

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("--"))
        arguments.removeFirst();
    if (arguments.size() != 1) {
        std::fputs("usage: tavrin-pdftext [--] FILE | -\n", stderr);
        return 1;
    }
    QPdfDocument document;
    QBuffer input;
    QPdfDocument::Error error = QPdfDocument::Error::None;
    if (arguments.first() == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return 2;
        input.setData(in.readAll());
        input.open(QIODevice::ReadOnly);
        document.load(&input);
        error = document.status() == QPdfDocument::Status::Ready ? QPdfDocument::Error::None : document.error();
    } else {
        error = document.load(arguments.first());
    }
    // A document without pages has nothing to show or search: it is one that did not load right.
    const int count = document.pageCount();
    if (error != QPdfDocument::Error::None || count <= 0)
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
