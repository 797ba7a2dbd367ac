#pragma once

#include <QString>

// A lock on a file that the kernel lets go when its holder exits or dies, so a lock is never
// stale. The holder writes its process id on the file's first line for whoever finds it taken.
// Unlike QLockFile it does not sync the file to disk: the lock only lives as long as the process,
// and the sync was a disk wait of several milliseconds before the window's first frame.
class InstanceLock final {
    Q_DISABLE_COPY_MOVE(InstanceLock)
public:
    enum class Outcome { Held, Taken, Failed };

    explicit InstanceLock(QString path);
    // Removes the file while still holding it, then lets go.
    ~InstanceLock();

    // Does not wait: Taken when another holder has it, Failed when the file cannot be opened or locked, or
    // what is at the path is a symbolic link or not a plain file of the user's.
    Outcome tryLock();
    bool isHeld() const { return m_handle >= 0; }
    // The process id the holder wrote, 0 when there is none to read.
    qint64 holder() const;
    QString fileName() const { return m_path; }

private:
    QString m_path;
    int m_handle = -1;
};
