#pragma once
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace VIror {

// A flat set of settings kept as one JSON object: typed getters with a default, setters, loading
// from a file found through the asset search roots and saving to a file. Only top-level keys are
// addressed. Main thread only.
//
// Getters answer def when the key is absent. A value of the wrong kind throws engine::Error naming
// the key: the int getter takes any integral number that fits an int (3 and 3.0 alike), the double
// getter any number; the string getter gives text as it is and other values in their JSON form; the
// bool getter reads text as true exactly when it is "true" in any case, and otherwise wants a bool.
class JsonConfig {
public:
    // Gets the loaded text; empty when no file was found.
    using JsonConfigCallback = std::function<void(const std::string& text)>;

    JsonConfig();
    ~JsonConfig();

    int GetIntConfigDef(const std::string& key, int def) const;
    std::string GetStringConfigDef(const std::string& key, const std::string& def) const;
    bool GetBoolConfigDef(const std::string& key, bool def) const;
    double GetDoubleConfigDef(const std::string& key, double def) const;

    void SetStringConfig(const std::string& key, const std::string& value);
    void SetBoolConfig(const std::string& key, bool value);
    void SetIntConfig(const std::string& key, int value);
    void SetDoubleConfig(const std::string& key, double value);

    // Replaces the root with the parsed content; empty text gives an empty root. Text that is not a
    // JSON object throws engine::Error and the root keeps what it had.
    void LoadJson(const std::string& content);
    // Reads the file (AssetUtil.LoadFileString), loads it (a missing file gives an empty root), then
    // calls callback with the text. Parse errors leave the call before the callback.
    void LoadFile(const std::string& filename, bool searchPkgFirst, const JsonConfigCallback& callback);
    // At once on every platform but the browser; there the text arrives in a later frame, the root
    // keeps its contents until then, and text that does not parse is logged and dropped.
    void LoadFileAsync(const std::string& fileName, JsonConfigCallback callback);
    // Writes the root as JSON text and a line end; folders are created; file errors propagate.
    void SaveFile(const std::string& fullpath) const;

    const nlohmann::json& GetRoot() const { return rootJsonData; }

private:
    const nlohmann::json* Find(const std::string& key) const;
    nlohmann::json rootJsonData;
    std::shared_ptr<bool> m_alive;  // late browser answers check it
};

}  // namespace VIror
