#pragma once

#include "opendialog.h"

#include <QList>

// Stands in for the file dialog: answers each show with the next prepared answer (a file and
// its filter entry, or a cancel when none is left) and records what the dialog was shown with.
class FakeChooser final : public FileChooser {
public:
    struct Shown {
        QString title;
        QString fileName;
        int filterIndex;
    };

    void confirm(const QString& fileName, int filterIndex = 1) { answers.append(Choice{fileName, filterIndex}); }

    std::optional<Choice> choose(const TOpenDialog& dialog) override
    {
        shown.append({dialog.Title, dialog.FileName, dialog.FilterIndex});
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    }

    QList<Choice> answers;
    QList<Shown> shown;
};
