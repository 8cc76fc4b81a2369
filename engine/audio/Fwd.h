#pragma once
// Forward declarations of the public classes of engine/audio (audio and video), for headers
// that only name them. Include the class's own header to use one.

namespace engine {

class AudioClip;
class AudioSource;
class VideoClip;
class VideoPlayer;

}  // namespace engine
