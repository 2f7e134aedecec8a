/*
 * Turns the launcher's headless ports into events on stdout, each a compact JSON object on its own
 * line and flushed at once, so a reader sees every step as it happens. Status lines, message
 * boxes, other dialogs, files, started programs and the result all pass through line(). A message
 * box takes its answer from answerBox when that gives one, otherwise a default chosen by its
 * buttons. The update window only writes its status texts to stderr, so they never mix with the
 * JSON lines.
 */
#include "start_events.h"

#include "update/headless_upgrade_window.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace qor::pack {

namespace {

// Lowercase answer names for the dialog event; a value outside the four cases gives an empty text.
QString answerText(IDialogs::Answer answer) {
    switch (answer) {
    case IDialogs::Answer::Ok:
        return QStringLiteral("ok");
    case IDialogs::Answer::Cancel:
        return QStringLiteral("cancel");
    case IDialogs::Answer::Yes:
        return QStringLiteral("yes");
    case IDialogs::Answer::No:
        return QStringLiteral("no");
    }
    return {};
}

// Its status texts go to stderr, each once.
class StderrUpgradeWindow final : public HeadlessUpgradeWindow {
public:
    void showStatus(const QString& text) override {
        // A text equal to the one shown last is dropped, so a repeated status prints once.
        if (text == last_)
            return;
        last_ = text;
        std::fprintf(stderr, "qorpack: update window: %s\n", qUtf8Printable(text));
    }

private:
    QString last_;
};

} // namespace

void StartEvents::line(const QJsonObject& object) {
    // Compact output holds no newlines, so the added '\n' makes exactly one line per event.
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

void StartEvents::Print(TMessageType type, const QString& message) {
    const char* name = type == mtError ? "error" : type == mtWaringin ? "warning" : "normal";
    line({{"event", "status"}, {"type", name}, {"text", message}});
}

IDialogs::Answer StartEvents::messageBox(const QString& text, const QString& caption, Icon,
                                         Buttons buttons) {
    std::optional<Answer> answer = answerBox ? answerBox(text, caption) : std::nullopt;
    if (!answer)
        answer = buttons == Buttons::Ok      ? Answer::Ok
                 : buttons == Buttons::YesNo ? Answer::No
                                             : Answer::Cancel;
    dialog(caption, text, answerText(*answer));
    return *answer;
}

void StartEvents::dialog(const QString& caption, const QString& text, const QString& answer) {
    line({{"event", "dialog"}, {"caption", caption}, {"text", text}, {"answer", answer}});
}

void StartEvents::file(const QString& path) {
    line({{"event", "file"}, {"path", path}});
}

void StartEvents::start(const QString& program, const QStringList& arguments, const QString& cwd) {
    line({{"event", "start"},
          {"program", program},
          {"arguments", QJsonArray::fromStringList(arguments)},
          {"cwd", cwd}});
}

void StartEvents::result(const QString& outcome, const QString& reason) {
    line({{"event", "result"}, {"outcome", outcome}, {"reason", reason}});
}

std::unique_ptr<IUpgradeWindow> StartEvents::createUpgradeWindow() {
    return std::make_unique<StderrUpgradeWindow>();
}

} // namespace qor::pack
