#pragma once

#include <QFlags>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

class TOpenDialog;

enum class TOpenOption {
    ofHideReadOnly = 0x1,
    ofNoValidate = 0x2,
    ofPathMustExist = 0x4,
    ofFileMustExist = 0x8,
    ofNoTestFileCreate = 0x10,
    ofEnableSizing = 0x20,
    ofDontAddToRecent = 0x40,
};
Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenOptions)

// What shows the dialog: by default Qt's file dialog, in tests a stand-in with a chosen answer.
class FileChooser {
public:
    struct Choice {
        QString fileName;    // full path
        QString filterName;  // the file-type entry in use, named as the dialog's list shows it
    };
    virtual ~FileChooser();
    // Shows the dialog modally as the request's fileNameBox(), initialFolder() and FilterIndex
    // say; nothing when the user cancels or the dialog cannot appear.
    virtual std::optional<Choice> choose(const TOpenDialog& request) = 0;
};

// The file-open dialog: Title, Filter ("description|patterns|description|patterns"),
// FilterIndex (from 1) and FileName, which only a confirmed choice changes.
class TOpenDialog {
public:
    TOpenDialog();

    QString Title;
    QString Filter;
    int FilterIndex = 1;
    QString FileName;
    TOpenOptions Options;

    // Shows the dialog; true when the user confirmed one file, which then sets FileName and
    // FilterIndex. A cancel changes neither.
    bool execute();

    // nullptr restores Qt's file dialog. Not owned.
    void setChooser(FileChooser* chooser) { chooser_ = chooser; }

    // Filter as Qt's name filters: each description followed by its patterns in parentheses.
    QStringList nameFilters() const;
    // The entry (from 1) that a dialog names so, by its description alone or followed by its
    // patterns; 0 when no entry has that name.
    int filterIndexNamed(const QString& name) const;
    // What the file-name box starts with: FileName, at most MaxFileNameChars of it.
    QString fileNameBox() const;
    // The folder of the file-name box when it holds a path; empty leaves the choice to the system.
    QString initialFolder() const;
    // Where the dialog stands on a monitor: centred across, a third of the way down.
    static QPoint origin(const QRect& monitor, QSize dialog);

    // The file-name box takes at most this many characters of FileName.
    static constexpr int MaxFileNameChars = 260;

private:
    FileChooser* chooser_ = nullptr;
};
