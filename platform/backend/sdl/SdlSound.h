#pragma once
// Sound output through SDL audio: one device opened for the format of the sound being
// played (reopened when the format changes); the audio thread copies from the shared
// sound, looping when asked.

#include <memory>

#include "platform/sys/Sound.h"

// Sound output through SDL audio.
class SdlSoundOutput : public ISoundOutput {
public:
    SdlSoundOutput();
    ~SdlSoundOutput() override;
    bool Play(std::shared_ptr<const TWaveSound> sound, bool loop) override;
    void Stop() override;
    bool IsPlaying() override;
    void WaitUntilDone() override;
    void Beep(uint32_t type) override;

    struct State;

private:
    std::unique_ptr<State> s_;
};
