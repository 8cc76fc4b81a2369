#pragma once
#include <string>
#include <utility>

#include "engine/base/Object.h"

namespace engine {

// A video made by code or data: its name and length in seconds.
class VideoClip : public Object {
public:
    VideoClip(std::string name, double length) : m_length(length < 0 ? 0 : length) { SetName(std::move(name)); }
    const char* GetTypeName() const override { return "VideoClip"; }
    double GetLength() const { return m_length; }

private:
    double m_length;
};

}  // namespace engine
