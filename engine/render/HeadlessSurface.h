#pragma once
// The surface without a screen: keeps the last frame in memory and, when given a folder, writes every
// Nth frame there as "frame_NNNNNN.png" (the engine's frame number, six digits). A frame that cannot
// be written is logged as an error naming the file; the run goes on.
#include <string>

#include "engine/render/Surface.h"

namespace engine {

class HeadlessSurface : public Surface {
public:
    // An empty folder writes nothing; every < 1 counts as 1.
    explicit HeadlessSurface(std::string captureFolder = {}, int every = 1);
    void Present(const Frame& frame, int frameNumber) override;

    const Frame& GetLastFrame() const { return m_last; }
    int GetWrittenCount() const { return m_written; }
    // The file a frame number is written to, inside the capture folder.
    std::string FramePath(int frameNumber) const;

private:
    std::string m_folder;
    int m_every;
    Frame m_last;
    int m_written = 0;
};

}  // namespace engine
