#pragma once

#include "platform/exceptions.h"
#include "platform/format.h"

#include <QList>
#include <QString>

#include <exception>

// The shape of a failure family: one X-macro lists each cause once as (cause, exception class,
// message, shell message), and the family makes from that one list its exception classes, its
// enum of causes and a table of FailureEntry in the enum's order, so that raising a cause is a
// look-up. The message is the text as stored, which the window shows; the shell message is the
// English text the command-line programs and the Qt plugin print, naming the cause.
struct FailureEntry {
    const char* message; // UTF-8, as stored
    const char* shell;   // UTF-8, English
    void (*raise)(const QString& message, const QString& shellMessage);
};

// One argument of a failure's two texts: the same value as the window shows it and as the
// command-line programs print it. Most values read the same in both (a number, an extension);
// a system error's text is in the user's language for the window and in English for the shell,
// a file is the window's full path and the name as the user gave it.
struct FailureArgument {
    FailureArgument(QString both) : window(both), shell(std::move(both)) {}
    FailureArgument(const char* both) : FailureArgument(QString::fromUtf8(both)) {}
    FailureArgument(QString windowText, QString shellText) : window(std::move(windowText)), shell(std::move(shellText)) {}

    QString window;
    QString shell;
};

// The raise function of a table entry: throws Failure with both texts.
template <class Failure>
void raiseFailure(const QString& message, const QString& shellMessage)
{
    throw Failure(message, shellMessage);
}

// The pieces a family makes from its list, each applied as LIST(PIECE): the enumerator of a
// cause, the table entry of a cause, and a class derived directly from Exception (a family whose
// classes share another base declares them with its own piece).
#define VISTREL_FAILURE_CAUSE(Cause, Class, Message, Shell) Cause,
#define VISTREL_FAILURE_ENTRY(Cause, Class, Message, Shell) {Message, Shell, &raiseFailure<Class>},
#define VISTREL_FAILURE_CLASS(Cause, Class, Message, Shell) VISTREL_EXCEPTION(Class, Exception);

// The same pieces for a family that lists (cause, class, message) alone: its messages are shown
// in English programs (GTK's, GIMP's) and serve as the shell's text too.
#define VISTREL_FAILURE_CAUSE_ONE_TEXT(Cause, Class, Message) VISTREL_FAILURE_CAUSE(Cause, Class, Message, Message)
#define VISTREL_FAILURE_ENTRY_ONE_TEXT(Cause, Class, Message) VISTREL_FAILURE_ENTRY(Cause, Class, Message, Message)
#define VISTREL_FAILURE_CLASS_ONE_TEXT(Cause, Class, Message) VISTREL_FAILURE_CLASS(Cause, Class, Message, Message)

// The two texts of an entry, each pattern's placeholders filled from args in turn
// (formatMessage), the window's from the arguments' window forms and the shell's from their
// shell forms. A text takes as many arguments as it has placeholders and leaves the rest: the
// window's "Stream-Schreibfehler" names no file, its shell text names the file and the cause.
inline QString entryMessage(const FailureEntry& entry, const QList<FailureArgument>& args = {})
{
    if (args.isEmpty())
        return QString::fromUtf8(entry.message);
    QStringList texts;
    for (const FailureArgument& arg : args)
        texts.append(arg.window);
    return formatMessage(entry.message, texts);
}

inline QString entryShellMessage(const FailureEntry& entry, const QList<FailureArgument>& args = {})
{
    if (args.isEmpty())
        return QString::fromUtf8(entry.shell);
    QStringList texts;
    for (const FailureArgument& arg : args)
        texts.append(arg.shell);
    return formatMessage(entry.shell, texts);
}

// Raises the failure of an entry with both its texts filled from args.
[[noreturn]] inline void raiseEntry(const FailureEntry& entry, const QList<FailureArgument>& args = {})
{
    entry.raise(entryMessage(entry, args), entryShellMessage(entry, args));
    std::terminate(); // not reached: every raise function throws
}
