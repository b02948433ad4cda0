#pragma once

#include "vqs/vqsrti.h"

#include "test_parser.h"

#include <stdexcept>

// Applies a binary operator as the interpreter does: the left operand's class decides.
inline Omrel::VQS::VqsValue applyOperator(Omrel::VQS::VqsValue left, Omrel::VQS::VqsOperToken token,
                                          const Omrel::VQS::VqsValue& right, TestParser* parser = nullptr)
{
    const auto op = left.getClass()->findBinaryOper(token);
    if (!op)
        throw std::logic_error("operator not defined");
    op(parser ? &parser->observer : nullptr, left, right, token);
    return left;
}
