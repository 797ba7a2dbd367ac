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

// The upload form for a solved assignment, shown in a bottom sheet. Takes only
// PDFs, at most 50 MB in all, naming each file it refuses; packs them with a
// "metadata.txt" into one ZIP in a private folder of the temporary directory,
// sends it to the maintainers' Telegram chat with sendDocument and removes the
// folder. A failed or refused send ends the progress overlay with a message.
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
    void takePickedFiles(const UploadCheck& check);
    void removeFile(int position);
    void uploadFiles();
    // Sends the archive; `accepted` runs with whether the Bot API answered 200. A missing token or
    // chat id, no answer or another status is logged and answers false.
    void uploadToTelegram(const QString& archivePath, std::function<void(bool accepted)> accepted);
    // Unless a newer upload runs, ends the overlay and tells the student; the entries are kept.
    void failUpload(int attempt);
    void cancelUpload();
    void finishUpload();
    bool validate();
    void redraw();

    QList<PickedFile> m_selectedFiles;
    bool m_isCompressing = false;
    bool m_isUploading = false;
    // Counts the uploads started, so a failure of an earlier one leaves a later one's overlay alone.
    int m_attempt = 0;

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
