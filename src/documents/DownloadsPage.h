#pragma once

#include "platform/ui/Screen.h"

#include <QList>
#include <QString>
#include <QStringList>

class LazyRows;
class TitleBar;

// The "Downloads" destination: the files the download service completed, with
// search by name, opening in the default application and deleting a selection.
// Built afresh on every visit, so the directory is read when it opens.
// The home screen forwards the window's back action to handleBackRequest().
class DownloadsPage final : public Screen {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadsPage)
public:
    explicit DownloadsPage(QWidget* parent = nullptr);
    ~DownloadsPage() override;

    // In selection mode the back action only leaves selection mode.
    bool handleBackRequest() override;

    QStringList files() const { return m_files; }
    QStringList filteredPdfs() const;
    QStringList selectedFiles() const { return m_selected; }
    bool isSelectionMode() const { return m_selectionMode; }
    QString searchQuery() const { return m_query; }
    // The shown files' rows.
    LazyRows* rows() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildTitleBar(TitleBar* bar);
    QWidget* buildBody();
    QString getDirectory() const;
    void loadFiles();
    void toggleFileSelection(const QString& path);
    void enterMultiSelectMode();
    void exitMultiSelectMode();
    void selectAll();
    void unselectAll();
    void deleteSelectedFiles();
    void longPress(const QString& path);
    void openFile(const QString& path);
    void redraw();
    QWidget* makeFileCard(const QString& path, int index);
    void updateSelection();

    QStringList m_files;
    QString m_query;
    bool m_selectionMode = false;
    QStringList m_selected; // in selection order
    struct Ui;
    Ui* m_ui = nullptr;
};
