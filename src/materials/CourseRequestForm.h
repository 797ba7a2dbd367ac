#pragma once

#include <QString>
#include <QWidget>

class Button;
class TextField;

// The content of the "Request to Add a Course" sheet: three fields, their two
// required-field flags and the send button. Made anew for every sheet.
class CourseRequestForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CourseRequestForm)
public:
    explicit CourseRequestForm(QWidget* parent = nullptr);

    // Sets or clears both flags from the trimmed fields and shows their errors;
    // true when nothing required is missing.
    bool validate();

    QString message() const;

    TextField* courseName() const { return m_courseName; }
    TextField* studentName() const { return m_studentName; }
    TextField* email() const { return m_email; }
    Button* sendButton() const { return m_send; }

Q_SIGNALS:
    void sendRequested();

private:
    TextField* m_courseName;
    TextField* m_studentName;
    TextField* m_email;
    Button* m_send;
    bool m_courseNameMissing = false;
    bool m_studentNameMissing = false;
};
