/*
 * Holds the single session-variable instance and its speaker ring. User-list messages reach the
 * table only through TLiveGVar, which ignores them while no table exists.
 */
#include "client/app/SessionVariables.h"

#include "client/app/StringCache.h"

void TSpeakerRing::Remember(const TUserTag& speaker)
{
    // WriteIndex is public, so a value set out of range elsewhere restarts at slot 0 instead of
    // writing past the array.
    if (WriteIndex < 0 || WriteIndex >= kSize) WriteIndex = 0;
    Entries[static_cast<size_t>(WriteIndex)] = {true, speaker};
    WriteIndex = (WriteIndex + 1) % kSize;
}

void TSpeakerRing::Clear()
{
    Entries = {};
    WriteIndex = 0;
}

// Assigning a fresh object also frees the user table, through the unique_ptr.
void TLiveGVar::Clear() { *this = TLiveGVar(); }

bool TLiveGVar::CreateUserTable(int32_t size)
{
    if (UserTable) return false;
    UserTable = std::make_unique<TLSvrInfo>(size);
    return true;
}

bool TLiveGVar::UserListBegin()
{
    if (!UserTable) return false;
    UserTable->Clear();
    return true;
}

int TLiveGVar::UserListItems(const TUserListPacket& message)
{
    if (!UserTable) return 0;
    return UserTable->Update(message);
}

TLiveGVar& LiveGVar()
{
    static TLiveGVar vars;
    return vars;
}

void InitializeSessionVariables()
{
    LiveGVar().Clear();
    ClearStringCache();
}
