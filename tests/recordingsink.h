#pragma once

#include "platform/failuredisplay.h"

#include <QStringList>

// Records what the failure display would show instead of opening message boxes, for as long as
// it lives.
class RecordingSink final : public FailureSink {
public:
    struct Shown {
        QString caption;
        QString text;
        bool lastResort;
    };

    RecordingSink() { FailureDisplay::instance().setSink(this); }
    ~RecordingSink() override { FailureDisplay::instance().setSink(nullptr); }

    void showFailure(const QString& caption, const QString& text) override { shown.append({caption, text, false}); }
    void showLastResort(const QString& caption, const QString& text) override { shown.append({caption, text, true}); }

    QStringList texts() const
    {
        QStringList list;
        for (const Shown& s : shown)
            list.append(s.text);
        return list;
    }

    QList<Shown> shown;
};
