#pragma once
// The game information of a record is simple text: one line a value.

#include <string>
#include <string_view>

// The text on one line: each line break (CR LF and LF CR count as one) becomes a blank, as
// a reader of simple texts takes it, so that a value never spills into the lines after it.
std::string OneLine(std::string_view text);
