#pragma once
// The lexer's character classes: ASCII only, whatever the process locale.

namespace Omrel::VQS {

inline bool vqsIsLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline bool vqsIsDigit(int c)
{
    return c >= '0' && c <= '9';
}

inline bool vqsIsHexDigit(int c)
{
    return vqsIsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

inline bool vqsIsSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool vqsIsIdentChar(int c)
{
    return vqsIsLetter(c) || vqsIsDigit(c) || c == '_';
}

} // namespace Omrel::VQS
