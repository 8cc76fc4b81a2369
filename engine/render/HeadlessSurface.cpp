/*
 * Copies each presented frame into memory and, given a folder, writes those whose number is a
 * multiple of m_every as PNG.
 */
#include "engine/render/HeadlessSurface.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Debug.h"

namespace engine {

HeadlessSurface::HeadlessSurface(std::string captureFolder, int every)
    : m_folder(std::move(captureFolder)), m_every(std::max(every, 1)) {}

std::string HeadlessSurface::FramePath(int frameNumber) const {
    char name[32];
    // Number 42 gives frame_000042.png; numbers above six digits simply grow longer.
    std::snprintf(name, sizeof name, "frame_%06d.png", frameNumber);
    return m_folder + "/" + name;
}

void HeadlessSurface::Present(const Frame& frame, int frameNumber) {
    m_last.width = frame.width;
    m_last.height = frame.height;
    m_last.rgba.assign(frame.rgba.begin(), frame.rgba.end());
    // The constructor keeps m_every at 1 or more, so the remainder is defined; 10 picks frames 0,
    // 10, 20.
    if (m_folder.empty() || frameNumber % m_every != 0) return;
    const std::string path = FramePath(frameNumber);
    if (frame.WritePng(path)) ++m_written;
    else Debug::LogError("capture: could not write " + path);
}

}  // namespace engine
