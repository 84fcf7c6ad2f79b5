#pragma once

#include "platform/exceptions.h"
#include "platform/format.h"

#include <QString>

#include <exception>

// The shape of a failure family: one X-macro lists each cause once as (cause, exception class,
// message), and the family makes from that one list its exception classes, its enum of causes
// and a table of FailureEntry in the enum's order, so that raising a cause is a look-up.
struct FailureEntry {
    const char* message; // UTF-8, as stored
    void (*raise)(const QString& message);
};

// The raise function of a table entry: throws Failure with the message.
template <class Failure>
void raiseFailure(const QString& message)
{
    throw Failure(message);
}

// The pieces a family makes from its list, each applied as LIST(PIECE): the enumerator of a
// cause, the table entry of a cause, and a class derived directly from Exception (a family whose
// classes share another base declares them with its own piece).
#define VISTREL_FAILURE_CAUSE(Cause, Class, Message) Cause,
#define VISTREL_FAILURE_ENTRY(Cause, Class, Message) {Message, &raiseFailure<Class>},
#define VISTREL_FAILURE_CLASS(Cause, Class, Message) VISTREL_EXCEPTION(Class, Exception);

// Raises the failure of an entry with its message, the pattern's placeholders filled from args
// in turn (formatMessage).
[[noreturn]] inline void raiseEntry(const FailureEntry& entry, const QStringList& args = {})
{
    entry.raise(args.isEmpty() ? QString::fromUtf8(entry.message) : formatMessage(entry.message, args));
    std::terminate(); // not reached: every raise function throws
}
