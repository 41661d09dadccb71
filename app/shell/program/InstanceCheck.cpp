#include "app/shell/program/InstanceCheck.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QString>
#include <QThread>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/shell/program/ProgramResources.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {

constexpr int kEndTimeoutMilliseconds = 10000;
constexpr int kConnectMilliseconds = 500;
constexpr int kPollMilliseconds = 50;
constexpr char kEndRequest[] = "END\n";

// The user's runtime folder (only the user may enter it), or a folder of the user's own in the
// temporary folder.
QString UserRuntimeFolder() {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::tempPath() + QStringLiteral("/orvane-%1").arg(getuid());
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    return folder;
}

// "<runtime>/orvane-<hash of the data folder>": the stem of the lock file and the sockets.
QString InstanceStem(const std::filesystem::path& dataFolder) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::weakly_canonical(dataFolder, error);
    if (error) folder = dataFolder;
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(folder.string()), QCryptographicHash::Sha1).toHex().left(16);
    return UserRuntimeFolder() + QStringLiteral("/orvane-") + QString::fromLatin1(hash);
}

QString SocketPath(const QString& stem, qint64 processId) { return stem + QStringLiteral("-%1.sock").arg(processId); }

// An open lock file, closed (and so unlocked) with the object.
class LockFile {
public:
    explicit LockFile(const QString& stem)
        : fd_(::open(QFile::encodeName(stem + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                     0600)) {}
    ~LockFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    bool TryLock(int operation) { return fd_ >= 0 && ::flock(fd_, operation | LOCK_NB) == 0; }
    // Tries until the deadline passes.
    bool LockWithin(int operation, int milliseconds) {
        QElapsedTimer timer;
        timer.start();
        while (!TryLock(operation)) {
            if (timer.elapsed() >= milliseconds) return false;
            QThread::msleep(kPollMilliseconds);
        }
        return true;
    }

private:
    int fd_;
};

// Asks every copy listening beside the stem to end; a socket nobody answers on is left over from
// a copy that has gone, and is removed.
void AskCopiesToEnd(const QString& stem) {
    const QFileInfo stemInfo(stem);
    const QDir folder = stemInfo.dir();
    const QString ownSocket = SocketPath(stem, QCoreApplication::applicationPid());
    const QStringList sockets =
        folder.entryList({stemInfo.fileName() + QStringLiteral("-*.sock")}, QDir::System | QDir::Files);
    for (const QString& name : sockets) {
        const QString path = folder.filePath(name);
        if (path == ownSocket) continue;
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(kConnectMilliseconds)) {
            QFile::remove(path);
            continue;
        }
        socket.write(kEndRequest);
        socket.waitForBytesWritten(kConnectMilliseconds);
        socket.waitForDisconnected(kConnectMilliseconds);
    }
}

// What a running copy keeps: its lock and its listening socket.
class Instance {
public:
    static Instance& Current() {
        static Instance instance;
        return instance;
    }

    void Hold(std::unique_ptr<LockFile> lock, const QString& stem) {
        lock_ = std::move(lock);
        server_ = std::make_unique<QLocalServer>();
        socketPath_ = SocketPath(stem, QCoreApplication::applicationPid());
        QLocalServer::removeServer(socketPath_);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        if (!server_->listen(socketPath_)) return;
        QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { AcceptRequests(); });
    }

    void Release() {
        server_.reset();
        lock_.reset();
    }

private:
    void AcceptRequests() {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (socket->readAll().contains("END")) EndAtOnce();
            });
        }
    }

    // Another copy was told to stop this one: it ends at once, as a terminated process does,
    // without saving and without the clean-up of a normal end.
    void EndAtOnce() {
        QFile::remove(socketPath_);
        std::_Exit(0);
    }

    std::unique_ptr<LockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
    QString socketPath_;
};

bool EndCopies(LockFile& lock, const QString& stem, int timeoutMilliseconds) {
    QElapsedTimer timer;
    timer.start();
    // A copy takes its lock a moment before it listens, so the sockets are asked again until the
    // lock comes free.
    while (!lock.TryLock(LOCK_EX)) {
        if (timer.elapsed() >= timeoutMilliseconds) return false;
        AskCopiesToEnd(stem);
        QThread::msleep(kPollMilliseconds);
    }
    return true;
}

}  // namespace

int CheckRunningInstances(std::string_view /*programFileName*/, std::string_view question) {
    const QString stem = InstanceStem(win::DataFolder());
    auto lock = std::make_unique<LockFile>(stem);
    if (!lock->IsOpen()) return 1;  // no runtime folder: nothing to find, nothing to hold
    if (!lock->TryLock(LOCK_EX)) {
        const int answer = MessageBox(nullptr, QString::fromUtf8(question.data(), static_cast<int>(question.size())),
                                      QString::fromStdString(ProgramText(100)), MB_YESNOCANCEL | MB_ICONWARNING);
        if (answer == IDCANCEL) return 0;
        if (answer == IDYES) EndCopies(*lock, stem, kEndTimeoutMilliseconds);
    }
    // Shared from here on, so that a later copy finds this one; a copy that took the lock alone
    // a moment ago gives way within the timeout.
    lock->LockWithin(LOCK_SH, kEndTimeoutMilliseconds);
    Instance::Current().Hold(std::move(lock), stem);
    return 1;
}

void ReleaseInstance() { Instance::Current().Release(); }

bool IsInstanceRunning(const std::filesystem::path& dataFolder) {
    LockFile lock(InstanceStem(dataFolder));
    return lock.IsOpen() && !lock.TryLock(LOCK_EX);
}

bool EndRunningInstances(const std::filesystem::path& dataFolder, int timeoutMilliseconds) {
    const QString stem = InstanceStem(dataFolder);
    LockFile lock(stem);
    return lock.IsOpen() && EndCopies(lock, stem, timeoutMilliseconds);
}

}  // namespace orvane
