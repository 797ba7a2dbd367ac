#pragma once

#include "SolvedArchive.h"

#include <QList>
#include <QWidget>
#include <functional>

class Button;
class Label;
class QVBoxLayout;
class ScrollPage;
class TextField;

// The upload form for a solved assignment, shown in a bottom sheet. Packs the
// picked PDFs with a "metadata.txt" into one ZIP in the temporary directory
// and sends it to the maintainers' Telegram chat with sendDocument.
class AddAssignmentForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddAssignmentForm)
public:
    explicit AddAssignmentForm(QWidget* parent = nullptr);

    const QList<PickedFile>& selectedFiles() const { return m_selectedFiles; }
    bool isCompressing() const { return m_isCompressing; }
    // The status text of the progress overlay, empty while it is hidden.
    QString overlayText() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The Bot API accepted an upload; the sheet holding the form closes.
    void uploaded();

private:
    void fillPage();
    void buildProgressOverlay();
    void pickFiles();
    void removeFile(int position);
    void uploadFiles();
    // Sends the archive; `accepted` runs with whether the Bot API answered 200.
    // A missing token or chat id, or no answer at all, stops here (logged).
    void uploadToTelegram(const QString& archivePath, std::function<void(bool accepted)> accepted);
    void cancelUpload();
    void finishUpload();
    bool validate();
    void redraw();

    QList<PickedFile> m_selectedFiles;
    bool m_isCompressing = false;
    bool m_isUploading = false;

    ScrollPage* m_page;
    TextField* m_courseName;
    TextField* m_semester;
    TextField* m_year;
    TextField* m_name;
    TextField* m_description;
    QVBoxLayout* m_fileRows;
    Button* m_upload;
    QWidget* m_overlay;
    Label* m_overlayText;
};
