/*
 * Declares a scoped log recorder whose constructor registers a listener and whose destructor
 * removes it.
 */
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/LogCapture.h"

namespace engine {

// Records every message logged while it lives (tests).
class LogCapture {
public:
    struct Entry {
        LogType type;
        std::string message;
    };
    LogCapture();
    ~LogCapture();
    // Not copyable: the listener points to this one object, and a copy would remove the same id a
    // second time.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<Entry>& Entries() const { return m_entries; }
    bool Contains(const std::string& fragment) const;
    size_t Count(LogType type) const;
    void Clear() { m_entries.clear(); }

private:
    int m_id;
    std::vector<Entry> m_entries;
};

}  // namespace engine
