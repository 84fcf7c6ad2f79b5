/*
 * Captures a failure's texts at construction, with a UTF-8 copy so that what() can hand out a
 * pointer without converting, and takes the constructor's own return address as the place of the
 * raise.
 */
#include "platform/exceptions.h"

#if defined(_MSC_VER)
#include <intrin.h>
#define VISTREL_NOINLINE __declspec(noinline)
#define VISTREL_RETURN_ADDRESS() _ReturnAddress()
#else
#define VISTREL_NOINLINE __attribute__((noinline))
#define VISTREL_RETURN_ADDRESS() __builtin_return_address(0)
#endif

// Kept out of line, since an inlined constructor would record the return address of its caller
// instead.
VISTREL_NOINLINE Exception::Exception(QString message)
    : message_(std::move(message)), shellMessage_(message_), utf8_(message_.toUtf8()),
      raiseAddress_(VISTREL_RETURN_ADDRESS())
{
}

VISTREL_NOINLINE Exception::Exception(QString message, QString shellMessage)
    : message_(std::move(message)), shellMessage_(std::move(shellMessage)), utf8_(message_.toUtf8()),
      raiseAddress_(VISTREL_RETURN_ADDRESS())
{
}

VISTREL_NOINLINE Exception::Exception(const char* utf8Message)
    : message_(QString::fromUtf8(utf8Message)), shellMessage_(message_), utf8_(utf8Message),
      raiseAddress_(VISTREL_RETURN_ADDRESS())
{
}

Exception::~Exception() = default;
