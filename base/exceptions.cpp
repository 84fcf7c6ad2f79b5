#include "base/exceptions.h"

#if defined(_MSC_VER)
#include <intrin.h>
#define VISTREL_NOINLINE __declspec(noinline)
#define VISTREL_RETURN_ADDRESS() _ReturnAddress()
#else
#define VISTREL_NOINLINE __attribute__((noinline))
#define VISTREL_RETURN_ADDRESS() __builtin_return_address(0)
#endif

VISTREL_NOINLINE Exception::Exception(std::string message)
    : message_(std::move(message)), shellMessage_(message_), raiseAddress_(VISTREL_RETURN_ADDRESS())
{
}

VISTREL_NOINLINE Exception::Exception(std::string message, std::string shellMessage, FailureCause cause)
    : message_(std::move(message)), shellMessage_(std::move(shellMessage)), cause_(cause),
      raiseAddress_(VISTREL_RETURN_ADDRESS())
{
}

Exception::~Exception() = default;
