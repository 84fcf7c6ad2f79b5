#pragma once

#include <exception>
#include <string>

// Where a failure comes from, as plain data: the family whose table lists its cause
// (failuretable.h: "platform", "xyz", "png" ...) and the cause's place in that table. A failure
// raised without a table has no family.
struct FailureCause {
    const char* family = nullptr;
    int code = -1;
};

// The failure hierarchy. Code that meets bad input raises one of these with its message and
// reports nothing itself; the failure display is the one place that shows them. A failure
// carries two texts, both UTF-8: message(), as stored, which the window shows, and
// shellMessage(), the English text naming the cause that the command-line programs, the
// desktop adapters and the Qt plugin print. Failures raised through a family's table
// (failuretable.h) have both and their cause; one raised with a single text prints that text in
// both places.
class Exception : public std::exception {
public:
    explicit Exception(std::string message);
    Exception(std::string message, std::string shellMessage, FailureCause cause = {});
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override;

    const std::string& message() const noexcept { return message_; }
    const std::string& shellMessage() const noexcept { return shellMessage_; }
    const FailureCause& cause() const noexcept { return cause_; }
    virtual const char* className() const noexcept { return "Exception"; }
    const char* what() const noexcept override { return message_.c_str(); }

    // The code address at which the failure was raised, for the last-resort failure box.
    const void* raiseAddress() const noexcept { return raiseAddress_; }

private:
    std::string message_;
    std::string shellMessage_;
    FailureCause cause_;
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
