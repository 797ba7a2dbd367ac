#pragma once

#include "platform/ui/Screen.h"

#include <QString>

struct DocumentSearchResults;
class DocumentSearch;
class EmptyState;
class Label;
class PassageList;
class QProgressBar;
class QStackedWidget;
class SearchField;

// "Search in documents": finds words inside every downloaded PDF as they are typed, best pages
// first, each with a passage in which the words found are bold. Opening a result shows that page
// in the PDF viewer with the words highlighted. Opening the screen checks the documents folder;
// while new documents are indexed a thin bar counts them, and results come from what is indexed.
class DocumentSearchScreen final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DocumentSearchScreen)
public:
    // Searches with the program's shared search unless given another one.
    explicit DocumentSearchScreen(DocumentSearch* search = nullptr, QWidget* parent = nullptr);
    ~DocumentSearchScreen() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showProgress(int done, int total);
    void showResults(const DocumentSearchResults& results);
    void open(int row);

    DocumentSearch* m_search;
    SearchField* m_field;
    QWidget* m_progressRow;
    QProgressBar* m_progress;
    Label* m_progressText;
    QStackedWidget* m_body;
    EmptyState* m_noDocuments;
    EmptyState* m_message;
    PassageList* m_list;
    QString m_folder;
    QString m_shownText;
    QList<QPair<QString, int>> m_places; // file name and 1-based page of each list row (empty name: none)
};
