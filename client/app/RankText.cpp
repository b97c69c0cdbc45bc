/*
 * Builds a rank byte's display text and its sort value from the number and class fields the header
 * decodes.
 */
#include "client/app/RankText.h"

std::string RankToText(uint8_t code)
{
    std::string text = std::to_string(RankNumber(code));
    switch (RankClass(code)) {
    case TRankClass::Kyu:
        text += 'K';
        break;
    case TRankClass::Dan:
    case TRankClass::Pro:
        text += 'D';
        break;
    case TRankClass::None:
        break;
    }
    if (RankClass(code) == TRankClass::Pro)
        text += 'P';
    else if (RankMarked(code))
        text += '*';
    return text;
}

int RankOrder(uint8_t code)
{
    const int n = RankNumber(code);
    switch (RankClass(code)) {
    case TRankClass::Kyu:
        // Example: 1 kyu gives 18, 1 dan 19 and 1 professional 26, so each class starts above the
        // one before; 7 dan (25) ties with professional 0.
        return 19 - n;
    case TRankClass::Dan:
        return n + 18;
    case TRankClass::Pro:
        return n + 25;
    case TRankClass::None:
        return 0;
    }
    return 0;
}
