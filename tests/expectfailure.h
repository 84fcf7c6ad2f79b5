#pragma once

#include "base/exceptions.h"

#include <QRegularExpression>
#include <QString>
#include <QTest>

#include <optional>

// The class name, message and shell text of the failure of our hierarchy that call raises, or
// nothing when it returns. Anything else it throws goes on to the test runner.
struct RaisedFailure {
    QString className;
    QString message;
    QString shellMessage;
};

template <class Call>
std::optional<RaisedFailure> failureOf(Call&& call)
{
    try {
        call();
    } catch (const Exception& e) {
        return RaisedFailure{QString::fromLatin1(e.className()), QString::fromStdString(e.message()),
                             QString::fromStdString(e.shellMessage())};
    }
    return std::nullopt;
}

// Checks that call raises a failure of class className (the class itself, not a base) with
// exactly message. Like QCOMPARE in a helper, a mismatch fails the test and returns here; the
// caller's further checks still run.
template <class Call>
void expectFailure(Call&& call, const QString& className, const QString& message)
{
    const std::optional<RaisedFailure> failure = failureOf(call);
    QVERIFY2(failure, qPrintable(QStringLiteral("no failure raised, expected %1").arg(className)));
    QCOMPARE(failure->className, className);
    QCOMPARE(failure->message, message);
}

// The same for a message known only in part (a system's reason appended): it must match pattern.
template <class Call>
void expectFailure(Call&& call, const QString& className, const QRegularExpression& pattern)
{
    const std::optional<RaisedFailure> failure = failureOf(call);
    QVERIFY2(failure, qPrintable(QStringLiteral("no failure raised, expected %1").arg(className)));
    QCOMPARE(failure->className, className);
    QVERIFY2(pattern.match(failure->message).hasMatch(),
             qPrintable(QStringLiteral("\"%1\" does not match \"%2\"").arg(failure->message, pattern.pattern())));
}

// A pattern for a message that starts with head and goes on.
inline QRegularExpression startsWithAndGoesOn(const QString& head)
{
    return QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(head) + QStringLiteral(".+$"),
                              QRegularExpression::DotMatchesEverythingOption);
}
