/*
 * Builds the list-index error text and throws it as EListError.
 */
#include "platform/core/Exceptions.h"

std::string ListIndexErrorText(long long index)
{
    return "List index out of bounds (" + std::to_string(index) + ")";
}

void ThrowListIndexError(long long index) { throw EListError(ListIndexErrorText(index)); }
