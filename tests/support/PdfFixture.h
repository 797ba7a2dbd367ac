#pragma once

#include <QFile>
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
