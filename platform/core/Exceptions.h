#pragma once
// The exception family of the class library. Every error the system defines derives
// from Exception and carries its text in Message; what() returns the same text so that
// generic handlers and test failures show it.

#include <exception>
#include <string>

// The base of every error the system defines, carrying its message text.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) { }
    const char* what() const noexcept override { return Message.c_str(); }

    std::string Message;
};

// Declares a class Name deriving from Base with the same constructor.
#define KESTRUN_DECLARE_EXCEPTION(Name, Base)                                                      \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
    }

KESTRUN_DECLARE_EXCEPTION(EStreamError, Exception);
KESTRUN_DECLARE_EXCEPTION(EReadError, EStreamError);
KESTRUN_DECLARE_EXCEPTION(EWriteError, EStreamError);
KESTRUN_DECLARE_EXCEPTION(EFOpenError, EStreamError);
KESTRUN_DECLARE_EXCEPTION(EFCreateError, EStreamError);
KESTRUN_DECLARE_EXCEPTION(EConvertError, Exception);
KESTRUN_DECLARE_EXCEPTION(EListError, Exception);
KESTRUN_DECLARE_EXCEPTION(EStringListError, EListError);
KESTRUN_DECLARE_EXCEPTION(EOutOfResources, Exception);
KESTRUN_DECLARE_EXCEPTION(EOutOfMemory, Exception);
KESTRUN_DECLARE_EXCEPTION(EInvalidOperation, Exception);
KESTRUN_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);
KESTRUN_DECLARE_EXCEPTION(EInvalidOp, Exception);
KESTRUN_DECLARE_EXCEPTION(EInvalidArgument, Exception);

// Standard texts of the class library's stream and list errors.
inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SWriteError = "Stream write error";
inline constexpr const char* SInvalidFloatOp = "Invalid floating point operation";

// "List index out of bounds (%d)" with the index filled in.
std::string ListIndexErrorText(long long index);

// Throws EListError with ListIndexErrorText(index).
[[noreturn]] void ThrowListIndexError(long long index);
