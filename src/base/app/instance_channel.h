// The local socket through which a second start of the launcher asks the running one to come
// to the front. Only processes of the same user can connect.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace qor {

class InstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit InstanceChannel(QObject* parent = nullptr);

    // Listens on `name`; a stale socket of a launcher that died is removed first (the caller
    // holds the named mutex, so no live launcher owns it).
    bool listen(const QString& name);

    // Asks the launcher listening on `name` to come to the front; waits at most `timeoutMs`
    // for it to start listening.
    static bool requestActivation(const QString& name, int timeoutMs);

signals:
    void activationRequested();

private:
    void acceptConnection();
    QLocalServer* server_;
};

} // namespace qor
