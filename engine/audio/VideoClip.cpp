/*
 * Gives Lua a clip's length as a property without a setter.
 */
#include "engine/audio/VideoClip.h"

#include "engine/lua/Register.h"

namespace engine {

ENGINE_REGISTER(VideoClip) {
    lua::Class<VideoClip>("engine.VideoClip").Base<Object>().Property("length", &VideoClip::GetLength);
}

}  // namespace engine
