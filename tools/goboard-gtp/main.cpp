// goboard-gtp: the board engine behind the Go Text Protocol on stdin and stdout.
#include <iostream>

#include "tools/goboard-gtp/GtpEngine.h"

int main()
{
    std::ios::sync_with_stdio(false);
    TGtpEngine engine;
    engine.Run(std::cin, std::cout);
    return 0;
}
