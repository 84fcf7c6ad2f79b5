#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The failure hierarchy. Code that meets bad input raises one of these with its message and
// reports nothing itself; the failure display is the one place that shows them. A failure
// carries two texts: message(), as stored, which the window shows, and shellMessage(), the
// English text naming the cause that the command-line programs and the Qt plugin print. Failures
// raised through a family's table (failuretable.h) have both; one raised with a single text
// prints that text in both places.
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    Exception(QString message, QString shellMessage);
    explicit Exception(const char* utf8Message);
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override;

    const QString& message() const noexcept { return message_; }
    const QString& shellMessage() const noexcept { return shellMessage_; }
    virtual const char* className() const noexcept { return "Exception"; }
    const char* what() const noexcept override { return utf8_.constData(); }

    // The code address at which the failure was raised, for the last-resort failure box.
    const void* raiseAddress() const noexcept { return raiseAddress_; }

private:
    QString message_;
    QString shellMessage_;
    QByteArray utf8_;
    const void* raiseAddress_ = nullptr;
};

// Declares a failure type that adds nothing but its class name.
#define VISTREL_EXCEPTION(Name, Base)                                                   \
    class Name : public Base {                                                          \
    public:                                                                             \
        using Base::Base;                                                               \
        const char* className() const noexcept override { return #Name; }              \
    }

VISTREL_EXCEPTION(EAbort, Exception);
VISTREL_EXCEPTION(EConvertError, Exception);
VISTREL_EXCEPTION(EOutOfMemory, Exception);
VISTREL_EXCEPTION(EOutOfResources, EOutOfMemory);
VISTREL_EXCEPTION(EInvalidGraphic, Exception);
VISTREL_EXCEPTION(EStreamError, Exception);
VISTREL_EXCEPTION(EFileStreamError, EStreamError);
VISTREL_EXCEPTION(EFOpenError, EFileStreamError);
VISTREL_EXCEPTION(EFCreateError, EFileStreamError);
VISTREL_EXCEPTION(EReadError, EStreamError);
VISTREL_EXCEPTION(EWriteError, EStreamError);
VISTREL_EXCEPTION(EZlibError, EStreamError);
VISTREL_EXCEPTION(ECompressionError, EZlibError);
VISTREL_EXCEPTION(EDecompressionError, EZlibError);
