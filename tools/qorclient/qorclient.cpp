// qorclient: a small demo game client. It reads and decrypts the hand-off file env.json from its
// working folder and shows what a game client would start with: the player, the server, its
// address and port, the resolution and its own command line.
//
// Environment:
//   QOR_CLIENT_ENV_KEY  the hand-off file's key (default: the built-in env_key)
//   QOR_CLIENT_REPORT   also write what it read to this file as JSON, and end once the window
//                       has shown (tests use it); exit code 2 when env.json gave nothing
#include "codec/env_container.h"
#include "datfile/extension_block.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

struct Reading {
    QJsonObject env;
    QString error; // why env.json gave nothing; empty when it was read
};

Reading readEnv(const QString& key) {
    QFile file(QDir::current().filePath(QStringLiteral("env.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("env.json: %1").arg(file.errorString())};
    const qor::Result<QByteArray> text = qor::decodeEnvFile(file.readAll(), key.toUtf8());
    if (!text)
        return {{}, QStringLiteral("env.json: %1").arg(text.error())};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*text, &error);
    if (!document.isObject())
        return {{}, QStringLiteral("env.json holds no JSON object: %1").arg(error.errorString())};
    return {document.object(), {}};
}

// A value of the hand-off file as text, numbers included.
QString field(const QJsonObject& env, const char* name) {
    const QJsonValue value = env.value(QLatin1String(name));
    return value.isDouble() ? QString::number(value.toInteger()) : value.toString();
}

bool writeReport(const QString& fileName, const QJsonObject& report) {
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) &&
           file.write(QJsonDocument(report).toJson(QJsonDocument::Compact)) >= 0 && file.commit();
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (QByteArrayView(argv[i]) == "--help") {
            std::fputs("usage: qorclient [ARGUMENTS...]\n"
                       "  shows what env.json in the working folder hands the game client;\n"
                       "  QOR_CLIENT_ENV_KEY: its key; QOR_CLIENT_REPORT=FILE: also write it\n"
                       "  there as JSON and end\n",
                       stdout);
            return 0;
        }
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString keyVariable = qEnvironmentVariable("QOR_CLIENT_ENV_KEY");
    const QString key =
        keyVariable.isEmpty() ? qor::LauncherExtension::defaults().envKey : keyVariable;
    const Reading reading = readEnv(key);
    const QJsonObject& env = reading.env;

    QJsonObject report{
        {"player", field(env, "user_name")},
        {"server", field(env, "title")},
        {"address", field(env, "ip")},
        {"port", env.value(QLatin1String("port")).toInteger()},
        {"resolution", field(env, "resolution")},
        {"arguments", QJsonArray::fromStringList(arguments.mid(1))},
        {"cwd", QDir::currentPath()},
        {"env", env},
    };
    if (!reading.error.isEmpty())
        report.insert("error", reading.error);

    QWidget window;
    window.setWindowTitle(QStringLiteral("青云志"));
    auto* form = new QFormLayout(&window);
    const auto add = [&](const QString& label, const QString& value) {
        auto* text = new QLabel(value, &window);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(label, text);
    };
    if (!reading.error.isEmpty())
        add(QStringLiteral("错误"), reading.error);
    add(QStringLiteral("玩家"), report.value("player").toString());
    add(QStringLiteral("服务器"), report.value("server").toString());
    add(QStringLiteral("地址"),
        QStringLiteral("%1:%2").arg(report.value("address").toString(), field(env, "port")));
    add(QStringLiteral("分辨率"), report.value("resolution").toString());
    add(QStringLiteral("命令行"), arguments.join(QLatin1Char(' ')));
    window.resize(480, window.sizeHint().height());
    window.show();

    const QString reportFile = qEnvironmentVariable("QOR_CLIENT_REPORT");
    if (reportFile.isEmpty())
        return app.exec();
    if (!writeReport(reportFile, report)) {
        qWarning("qorclient: cannot write %s", qPrintable(reportFile));
        return 1;
    }
    // Shown once, then the end: no event loop, which a test would have to stop.
    QCoreApplication::processEvents();
    return reading.error.isEmpty() ? 0 : 2;
}
