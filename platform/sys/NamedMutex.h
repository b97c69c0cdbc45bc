#pragma once
// A named mutex as the platform's CreateMutex offers it to detect a second running
// instance: creating one tells whether a mutex of that name already existed, i.e. is
// held by another live object in this or another process. It exists as long as any
// holder lives; a crashed holder releases it (the kernel drops its file lock).
//
// It is a lock file in the user's private runtime folder (PrivateRuntimeFolder), readable
// only by its user, named after the mutex with unsafe bytes escaped.

#include <string>

// A lock by name shared between processes of the user.
class TNamedMutex {
public:
    // Never throws: when the lock file cannot be made, the mutex counts as new and
    // Valid() is false.
    explicit TNamedMutex(const std::string& name);
    ~TNamedMutex();
    TNamedMutex(const TNamedMutex&) = delete;
    TNamedMutex& operator=(const TNamedMutex&) = delete;

    bool AlreadyExisted() const { return alreadyExisted_; }
    bool Valid() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

private:
    int fd_ = -1;
    bool alreadyExisted_ = false;
    std::string path_;
};
