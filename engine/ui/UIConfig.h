#pragma once
#include "engine/audio/AudioClip.h"

namespace engine::ui {

// Toolkit-wide settings. The default button sound is what a button plays when it is clicked and has
// no sound of its own, at buttonSoundVolumeScale. The clip is held weakly: an unloaded clip reads
// as none. Main thread only.
class UIConfig {
public:
    static AudioClip* GetButtonSound();
    static void SetButtonSound(AudioClip* clip);
    static float GetButtonSoundVolumeScale();
    static void SetButtonSoundVolumeScale(float scale);  // clamped to [0, 1]
};

}  // namespace engine::ui
