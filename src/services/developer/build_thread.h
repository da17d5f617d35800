#pragma once

#include <QString>
#include <QStringList>
#include <QThread>

// Runs the packager command in the project folder on a thread of its own and reports its
// return code and output once. The command runs in a process group of its own, so that a
// time-out also ends what it started (CMake, the compiler).
class BuildThread : public QThread {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 1800 * 1000;

    BuildThread(QStringList command, QString project_root, QObject* parent = nullptr);
    // Tests shorten the time-out.
    void set_timeout_ms(int timeout_ms) { timeout_ms_ = timeout_ms; }

    // What run() does, on the calling thread: (return code, standard output, standard error).
    struct Outcome {
        int returncode = 0;
        QString stdout_text;
        QString stderr_text;
    };
    static Outcome run_command(const QStringList& command, const QString& project_root, int timeout_ms);

signals:
    void finished_signal(int returncode, const QString& stdout_text, const QString& stderr_text);

protected:
    void run() override;

private:
    QStringList command_;
    QString project_root_;
    int timeout_ms_ = kTimeoutMs;
};
