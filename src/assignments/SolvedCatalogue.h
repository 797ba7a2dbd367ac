#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The solved-assignment catalogue, "SolvedAssignments.json" in the documents
// directory. Put there from outside; the program only reads it.
struct SolvedPdf {
    QString name;
    QString url;
};

struct SolvedSemester {
    QList<SolvedPdf> pdfs;
};

struct SolvedYear {
    QString year;
    QList<SolvedSemester> semesters;
};

struct SolvedCourse {
    QString name;
    QList<SolvedYear> years;
};

struct SolvedCatalogue {
    enum class State {
        Missing, // no file
        Empty,   // an empty JSON object: nothing to show yet
        Invalid, // present but not an object with a "courses" array; `error` says why
        Loaded,
    };
    State state = State::Missing;
    QList<SolvedCourse> courses;
    QString error;
};

// "SolvedAssignments.json" in the documents directory.
QString solvedCataloguePath();

// Parses the catalogue's bytes. Only a file that is not an object with a
// "courses" array is Invalid. Below that, each level is read tolerantly, so one
// odd entry never hides the rest: a course, year or PDF without the string that
// names it (and a PDF without its "url") is left out; a missing or mistyped
// "years", "semesters" or "pdfs" lists none; every semester element counts,
// since semesters are named by position.
SolvedCatalogue parseSolvedCatalogue(const QByteArray& bytes);

// Reads and parses the catalogue file; Missing when it does not exist.
SolvedCatalogue loadSolvedCatalogue(const QString& path);

// Where the download service leaves a PDF of this name once it is complete:
// the documents directory, the save name, and the download suffix.
QString solvedPdfLocalPath(const QString& name);

// Columns of the catalogue grids for the width the grid has.
int solvedGridColumns(int width);
