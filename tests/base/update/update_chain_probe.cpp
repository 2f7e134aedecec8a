// A launcher stand-in for the self-update test: run from a game folder, it takes the update list
// from the address it is given, runs the start button's self-update steps (.dat first, then
// itself) as the launcher does, prints the status lines and ends; exit status 3 when a
// replacement script was started, 0 when nothing had to be replaced.
#include "common/status_line.h"
#include "model/t_server_info.h"
#include "platform.h"
#include "update/self_update.h"
#include "update/update_addresses.h"
#include "update/update_list.h"

#include <QCoreApplication>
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 64;
    const QString exe = QString::fromStdString(qor::platform::executablePath());
    const QString gameDir = QFileInfo(exe).absolutePath() + u'/';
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
