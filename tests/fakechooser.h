#pragma once

#include "platform/opendialog.h"

#include <QList>

// Stands in for the file dialog: answers each show with the next prepared answer (a file and
// its filter entry, or a cancel when none is left) and records what the dialog opened with.
// Like Qt's dialog, which shows the entries without their patterns, it names the entry in use
// by its description alone.
class FakeChooser final : public FileChooser {
public:
    struct Shown {
        QString title;
        QString fileName; // the file-name box
        QString folder;   // the folder shown first, empty for the system's choice
        int filterIndex;
    };
    struct Answer {
        QString fileName;
        int filterIndex; // from 1
    };

    void confirm(const QString& fileName, int filterIndex = 1) { answers.append({fileName, filterIndex}); }

    std::optional<Choice> choose(const TOpenDialog& dialog) override
    {
        shown.append({dialog.Title, dialog.fileNameBox(), dialog.initialFolder(), dialog.FilterIndex});
        if (answers.isEmpty())
            return std::nullopt;
        const Answer answer = answers.takeFirst();
        return Choice{answer.fileName, dialog.Filter.split(u'|').value(2 * (answer.filterIndex - 1))};
    }

    QList<Answer> answers;
    QList<Shown> shown;
};
