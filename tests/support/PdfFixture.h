#pragma once

#include "documents/PdfTextReader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QStringList>

// Writes a PDF with one page per text, each line ("\n") drawn as a run of words that QtPdf reads
// back as such (header-only: the document search tests and its benchmark each compile it). Lines
// are not wrapped: keep them short. Needs a QGuiApplication.
inline bool writeTextPdf(const QString& path, const QStringList& pages) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Tavrin tests"));
        QPainter painter(&writer);
        QFont font(QStringLiteral("Roboto"));
        font.setPixelSize(11);
        painter.setFont(font);
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            const QStringList lines = pages.at(i).split(QLatin1Char('\n'));
            for (qsizetype line = 0; line < lines.size(); ++line)
                painter.drawText(QPointF(40, 60 + 14 * qreal(line)), lines.at(line));
        }
    }
    return file.error() == QFileDevice::NoError;
}

// A PDF whose last page draws a form that draws the next form twice, `levels` deep, with a word of
// text at the bottom: a few kilobytes that make the PDF library parse 2^levels forms, in time and
// memory, whenever that page is drawn or its text read. `soundPages` plain pages saying "sound" come
// before it. Loading it and reading its page sizes stay quick. About 14 levels take a tenth of a
// second, each level doubles that; 30 never finish.
inline QByteArray nestedFormsPdf(int levels, int soundPages = 0) {
    QList<QByteArray> objects;
    const auto add = [&objects](const QByteArray& body) {
        objects.append(body);
        return QByteArray::number(objects.size());
    };
    const auto stream = [](const QByteArray& dictionary, const QByteArray& data) {
        return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data +
               "\nendstream";
    };
    add("<< /Type /Catalog /Pages 2 0 R >>");
    add(QByteArray()); // the page tree, once its pages are known
    const QByteArray font = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const QByteArray fonts = "/Font << /H " + font + " 0 R >>";
    const QByteArray page = "/Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] ";
    QList<QByteArray> kids;
    for (int i = 0; i < soundPages; ++i) {
        const QByteArray contents = add(stream(QByteArray(), "BT /H 12 Tf 10 100 Td (sound) Tj ET"));
        kids.append(add("<< " + page + "/Resources << " + fonts + " >> /Contents " + contents + " 0 R >>") + " 0 R");
    }
    const QByteArray form = "/Type /XObject /Subtype /Form /BBox [0 0 200 200] ";
    QByteArray child = add(stream(form + "/Resources << " + fonts + " >>", "BT /H 12 Tf 10 10 Td (nested) Tj ET"));
    for (int level = 0; level < levels; ++level)
        child = add(stream(form + "/Resources << /XObject << /F " + child + " 0 R >> >>", "/F Do /F Do"));
    const QByteArray contents = add(stream(QByteArray(), "/F Do"));
    kids.append(
        add("<< " + page + "/Resources << /XObject << /F " + child + " 0 R >> >> /Contents " + contents + " 0 R >>") +
        " 0 R");
    objects[1] = "<< /Type /Pages /Kids [" + kids.join(' ') + "] /Count " + QByteArray::number(kids.size()) + " >>";
    QByteArray pdf = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

inline bool writeNestedFormsPdf(const QString& path, int levels, int soundPages = 0) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(nestedFormsPdf(levels, soundPages)) > 0;
}

// The PDF helper processes (tavrin-pdftext) this process has started and that still run, by id,
// but for the one waiting for the next document.
inline QList<qint64> runningPdfHelpers() {
    QList<qint64> found;
    const QFileInfoList entries = QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        QFile stat(entry.filePath() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": the name may hold spaces, so read from its closing bracket.
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QByteArray name = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (name == "tavrin-pdftext" && rest.size() > 1 &&
            rest.at(1).toLongLong() == QCoreApplication::applicationPid() &&
            entry.fileName().toLongLong() != PdfTextReader::spareProcessId())
            found.append(entry.fileName().toLongLong());
    }
    return found;
}
