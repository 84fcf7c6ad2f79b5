#pragma once

#include "base/exceptions.h"

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>

// The shape of a failure family: one X-macro lists each cause once as (cause, exception class,
// message, shell message), and the family makes from that one list its exception classes, its
// enum of causes and a table of FailureEntry in the enum's order, so that raising a cause is a
// look-up. The message is the text as stored, which the window shows; the shell message is the
// English text the command-line programs and the adapters print, naming the cause. Both UTF-8.
struct FailureEntry {
    const char* message; // as stored
    const char* shell;   // English
    void (*raise)(std::string message, std::string shellMessage, FailureCause cause);
};

// One argument of a failure's two texts: the same value as the window shows it and as the
// command-line programs print it. Most values read the same in both (a number, an extension);
// a system error's text is in the user's language for the window and in English for the shell,
// a file is the window's full path and the name as the user gave it.
struct FailureArgument {
    FailureArgument(std::string both) : window(both), shell(std::move(both)) {}
    FailureArgument(const char* both) : FailureArgument(std::string(both)) {}
    template <std::integral Number>
    FailureArgument(Number number) : FailureArgument(std::to_string(number))
    {
    }
    FailureArgument(std::string windowText, std::string shellText)
        : window(std::move(windowText)), shell(std::move(shellText))
    {
    }

    std::string window;
    std::string shell;
};

// The raise function of a table entry: throws Failure with both texts and its cause.
template <class Failure>
void raiseFailure(std::string message, std::string shellMessage, FailureCause cause)
{
    throw Failure(std::move(message), std::move(shellMessage), cause);
}

// A family's table under its name.
struct FailureFamily {
    const char* name;
    std::span<const FailureEntry> entries;

    // The two texts of a cause, each pattern's placeholders filled from args in turn
    // (formatMessage), the window's from the arguments' window forms and the shell's from their
    // shell forms. A text takes as many arguments as it has placeholders and leaves the rest:
    // the window's "Stream-Schreibfehler" names no file, its shell text names the file and the
    // cause. Without arguments the texts stand as stored.
    std::string message(std::size_t cause, std::span<const FailureArgument> args = {}) const;
    std::string shellMessage(std::size_t cause, std::span<const FailureArgument> args = {}) const;

    // Raises the class of a cause with both its texts filled from args.
    [[noreturn]] void raise(std::size_t cause, std::initializer_list<FailureArgument> args = {}) const;
};

// The pieces a family makes from its list, each applied as LIST(PIECE): the enumerator of a
// cause, the table entry of a cause, and a class derived directly from Exception (a family whose
// classes share another base declares them with its own piece).
#define VISTREL_FAILURE_CAUSE(Cause, Class, Message, Shell) Cause,
#define VISTREL_FAILURE_ENTRY(Cause, Class, Message, Shell) {Message, Shell, &raiseFailure<Class>},
#define VISTREL_FAILURE_CLASS(Cause, Class, Message, Shell) VISTREL_EXCEPTION(Class, Exception);

// The definitions of a family, in its .cpp file: the table of its list made with entry (one of
// the ENTRY pieces), the FailureFamily object name under familyName, and its raiseFault(Cause,
// arguments).
#define VISTREL_DEFINE_FAILURE_FAMILY(name, familyName, LIST, entry, Cause)                        \
    namespace {                                                                                    \
    constexpr FailureEntry name##Entries[] = {LIST(entry)};                                        \
    }                                                                                              \
    const FailureFamily name{familyName, name##Entries};                                           \
    void raiseFault(Cause fault, std::initializer_list<FailureArgument> args)                      \
    {                                                                                              \
        name.raise(std::size_t(fault), args);                                                      \
    }

// The same pieces for a family that lists (cause, class, message) alone: its messages are shown
// in English programs (GTK's, GIMP's) and serve as the shell's text too.
#define VISTREL_FAILURE_CAUSE_ONE_TEXT(Cause, Class, Message) VISTREL_FAILURE_CAUSE(Cause, Class, Message, Message)
#define VISTREL_FAILURE_ENTRY_ONE_TEXT(Cause, Class, Message) VISTREL_FAILURE_ENTRY(Cause, Class, Message, Message)
#define VISTREL_FAILURE_CLASS_ONE_TEXT(Cause, Class, Message) VISTREL_FAILURE_CLASS(Cause, Class, Message, Message)
