// A launcher stand-in for the self-update test: run from a game folder, it takes the update list
// from the address it is given, runs the start button's self-update steps (.dat first, then
// itself) as the launcher does, prints the status lines and ends; exit status 3 when a
// replacement script was started, 0 when nothing had to be replaced.
// Started without an address, as a replacement script starts the launcher, it appends the last
// line of its own file (the tests put "old" or "new" there) to started.log beside it.
#include "common/status_line.h"
#include "model/t_server_info.h"
#include "platform.h"
#include "update/self_update.h"
#include "update/update_addresses.h"
#include "update/update_list.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

class StdoutStatusLine : public qor::IStatusLine {
public:
    void Print(qor::TMessageType, const QString& message) override {
        std::printf("%s\n", qPrintable(message));
        std::fflush(stdout);
    }
};

// Which launcher this is: the bytes after the last line break before the final one.
QByteArray identity(const QString& exe) {
    QFile file(exe);
    if (!file.open(QIODevice::ReadOnly))
        return "unreadable";
    const QByteArray bytes = file.readAll().chopped(1);
    return bytes.mid(bytes.lastIndexOf('\n') + 1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QString exe = QString::fromStdString(qor::platform::executablePath());
    const QString gameDir = QFileInfo(exe).absolutePath() + u'/';
    if (argc == 1) {
        QFile log(gameDir + QStringLiteral("started.log"));
        if (!log.open(QIODevice::Append))
            return 1;
        log.write(identity(exe) + '\n');
        return 0;
    }
    if (argc != 2)
        return 64;
    qor::TServerInfo info;
    qor::UpdateAddresses addresses;
    addresses.updateListUrl = QString::fromLocal8Bit(argv[1]);
    StdoutStatusLine status;
    qor::UpdateList list(info, addresses, status, gameDir, QString());
    list.DoUpdate(false);
    qor::SelfUpdate update(info, exe, gameDir, status, nullptr);
    update.bounds = {100, QStringLiteral("0.1")};
    // The application ends as soon as one of them started a script that starts the launcher.
    return update.UpdateDatFile() || update.UpdateMySelf() ? 3 : 0;
}
