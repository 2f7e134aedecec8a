// What every launcher control has besides its Qt base: the component's tag and the properties
// a skin sets on it beyond the common ones (bounds, visibility, font, cursor, hint), which the
// skin builder applies itself.
#pragma once

#include "form/form_value.h"

#include <QString>

#include <exception>

class QWidget;

namespace qor {

class IuApplication;

class SkinControl {
public:
    virtual ~SkinControl() = default;

    qint32 Tag() const { return tag_; }
    void SetTag(qint32 tag) { tag_ = tag; }
    // The hint text; shown as a tool tip only where the skin asks for it (ShowHint).
    const QString& Hint() const { return hint_; }
    void SetHint(const QString& hint) { hint_ = hint; }

    // Sets a property of the control's own ("Picture.Data", "Caption"...); false when the
    // control publishes no such property or cannot take the value.
    virtual bool setSkinProperty(const QString& name, const FormValue& value) { return false; }
    // All properties are set.
    virtual void Loaded() {}

private:
    qint32 tag_ = 0;
    QString hint_;
};

// The application object the control's window hands its controls; none when there is none.
IuApplication* applicationOf(const QWidget* control);
// An operation called by a control raised: its window reports it to the player, and the
// control goes on working.
void reportException(QWidget* control, const QString& what);

// Calls `operation`; an exception it raises is reported for `control` instead of passing into
// the event loop. Returns false when it raised.
template <typename Operation>
bool callReported(QWidget* control, Operation&& operation) {
    try {
        operation();
        return true;
    } catch (const std::exception& error) {
        reportException(control, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        reportException(control, QStringLiteral("unknown exception"));
    }
    return false;
}

} // namespace qor
