#pragma once
// Root of every exception the foundation library and the script engine throw.
// Thrown by value, caught by reference to their type; catch sites read `message`.

#include <string>

namespace Omrel::Exceptions {

class ExceptionBase {
public:
    explicit ExceptionBase(const wchar_t* message) : message(message ? message : L"") {}
    explicit ExceptionBase(std::wstring message) : message(std::move(message)) {}

    void setMessage(const wchar_t* newMessage) { message = newMessage ? newMessage : L""; }

    std::wstring message;
};

class OmrelLibException : public ExceptionBase {
public:
    explicit OmrelLibException(const wchar_t* message) : ExceptionBase(message) {}
    explicit OmrelLibException(std::wstring message) : ExceptionBase(std::move(message)) {}
};

} // namespace Omrel::Exceptions
