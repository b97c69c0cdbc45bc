#include "client/app/ShowNotify.h"

namespace {

TShowNotifyHandler& Handler()
{
    static TShowNotifyHandler handler;
    return handler;
}

TLastNotice& Last()
{
    static TLastNotice last;
    return last;
}

}  // namespace

TShowNotifyHandler SetShowNotifyHandler(TShowNotifyHandler handler)
{
    TShowNotifyHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

void ShowNotify(const std::string& text, int milliseconds)
{
    Last() = {text, milliseconds};
    // A copy, so a handler that replaces itself while showing stays alive for the call.
    if (TShowNotifyHandler h = Handler()) h(text, milliseconds);
}

const TLastNotice& LastNotice() { return Last(); }
