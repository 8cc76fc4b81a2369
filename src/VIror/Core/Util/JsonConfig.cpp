/*
 * Keeps a flat set of settings in one JSON object, rootJsonData, which is read by key with a
 * default, changed by the setters, and loaded or saved as text. The root is an object from
 * construction on, and LoadJson replaces it only with another object, which the lookups and
 * setters rely on. A default stands in for a missing key only; a value of an unsuitable kind
 * throws engine::Error. File loads all end in LoadJson, and their callback runs only after it
 * succeeded.
 */
#include "VIror/Core/Util/JsonConfig.h"

#include "VIror/Base/FileUtil.h"
#include "VIror/Core/AssetManager/AssetUtil.h"
#include "engine/base/Json.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/base/Error.h"
#include "engine/lua/Register.h"

namespace VIror {

// m_alive carries no information in its value: LoadFileAsync watches it to learn whether this
// object still exists.
JsonConfig::JsonConfig() : rootJsonData(nlohmann::json::object()), m_alive(std::make_shared<bool>(true)) {}
JsonConfig::~JsonConfig() = default;

// The pointer leads into rootJsonData, so it must not be kept across a set or a load. A key stored
// as JSON null counts as found and does not give the default.
const nlohmann::json* JsonConfig::Find(const std::string& key) const {
    auto it = rootJsonData.find(key);
    return it == rootJsonData.end() ? nullptr : &*it;
}

namespace {
// Being noreturn, it lets GetIntConfigDef end without a return statement.
[[noreturn]] void WrongKind(const std::string& key, const char* wanted, const nlohmann::json& v) {
    throw engine::Error("JsonConfig: '" + key + "' is not " + wanted + " (it is " + engine::JsonBrief(v) + ")");
}
}  // namespace

int JsonConfig::GetIntConfigDef(const std::string& key, int def) const {
    const nlohmann::json* v = Find(key);
    if (!v) return def;
    if (const auto i = engine::JsonWholeInt(*v)) return *i;
    // From here on the value was refused and only the message is chosen: 2.5 is reported as not an
    // integral int, and true as not a number. is_number_integer covers unsigned values as well.
    if (v->is_number_integer()) WrongKind(key, "an int in range", *v);
    if (v->is_number_float()) WrongKind(key, "an integral int in range", *v);
    WrongKind(key, "a number", *v);
}

double JsonConfig::GetDoubleConfigDef(const std::string& key, double def) const {
    const nlohmann::json* v = Find(key);
    if (!v) return def;
    if (!v->is_number()) WrongKind(key, "a number", *v);
    // Whole numbers are accepted too: a stored 3 comes back as 3.0.
    return v->get<double>();
}

// Values of other kinds come back as their JSON text: 5 gives "5", null gives "null" and an array
// its compact form. A string comes back without quotes.
std::string JsonConfig::GetStringConfigDef(const std::string& key, const std::string& def) const {
    const nlohmann::json* v = Find(key);
    if (!v) return def;
    // Loaded values are at most JsonMaxDepth deep, so their text is safe to make.
    return v->is_string() ? v->get<std::string>() : v->dump();
}

bool JsonConfig::GetBoolConfigDef(const std::string& key, bool def) const {
    const nlohmann::json* v = Find(key);
    if (!v) return def;
    // Strings are compared with "true" ignoring case, so "TRUE" is true, while "yes", "1" and
    // "true " are false without an error. The number 1, however, throws.
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        if (s.size() != 4) return false;
        static constexpr char True[] = "true";
        // The cast is needed because tolower is undefined for negative char values, which bytes
        // outside ASCII can be.
        for (size_t i = 0; i < 4; ++i)
            if (std::tolower(static_cast<unsigned char>(s[i])) != True[i]) return false;
        return true;
    }
    if (!v->is_boolean()) WrongKind(key, "a bool", *v);
    return v->get<bool>();
}

// The setters add the key or overwrite it whatever kind it had, so a key read as an int before may
// throw after SetStringConfig.
void JsonConfig::SetStringConfig(const std::string& key, const std::string& value) { rootJsonData[key] = value; }
void JsonConfig::SetBoolConfig(const std::string& key, bool value) { rootJsonData[key] = value; }
void JsonConfig::SetIntConfig(const std::string& key, int value) { rootJsonData[key] = value; }
void JsonConfig::SetDoubleConfig(const std::string& key, double value) { rootJsonData[key] = value; }

void JsonConfig::LoadJson(const std::string& content) {
    if (content.empty()) {
        rootJsonData = nlohmann::json::object();
        return;
    }
    // Parsed into a local first, so text that does not parse or is not an object throws and leaves
    // the current settings untouched.
    nlohmann::json parsed = engine::ParseJson(content, "JsonConfig");
    if (!parsed.is_object()) throw engine::Error("JsonConfig: the text is not a JSON object");
    rootJsonData = std::move(parsed);
}

void JsonConfig::LoadFile(const std::string& filename, bool searchPkgFirst, const JsonConfigCallback& callback) {
    // A file that cannot be read counts as empty text: the settings are emptied and the callback
    // gets an empty string.
    const std::string text = AssetUtil::LoadFileString(filename, searchPkgFirst).value_or(std::string());
    LoadJson(text);
    if (callback) callback(text);
}

void JsonConfig::LoadFileAsync(const std::string& fileName, JsonConfigCallback callback) {
    // Outside WebGL the file is loaded and the callback run before this returns, and a parse error
    // reaches the caller. On WebGL the same error is logged instead and the callback is not
    // called.
    if (engine::Application::GetPlatform() != engine::RuntimePlatform::WebGLPlayer) {
        LoadFile(fileName, false, callback);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    AssetUtil::LoadFileStringAsync(fileName, [this, alive, fileName, callback = std::move(callback)](
                                                 const std::optional<std::string>& text) {
        // Checked before anything else, since the lambda's this pointer is valid only while the
        // token lives.
        if (alive.expired()) return;  // the config is gone
        try {
            LoadJson(text.value_or(std::string()));
        } catch (const std::exception& e) {
            engine::Debug::LogError("JsonConfig '" + fileName + "': " + e.what());
            return;
        }
        // Outside the try block, so an exception from the callback is not logged as a config
        // error.
        if (callback) callback(text.value_or(std::string()));
    });
}

void JsonConfig::SaveFile(const std::string& fullpath) const { FileUtil::CreateFileStr(fullpath, rootJsonData.dump()); }

// LoadFile and LoadFileAsync are registered twice so scripts may leave out the callback. LoadJson
// without content acts as with empty text and empties the settings.
ENGINE_REGISTER(JsonConfig) {
    using J = JsonConfig;
    engine::lua::Class<J>("VIror.JsonConfig")
        .Constructor<>()
        .Method("GetIntConfigDef", &J::GetIntConfigDef)
        .Method("GetStringConfigDef", &J::GetStringConfigDef)
        .Method("GetBoolConfigDef", &J::GetBoolConfigDef)
        .Method("GetDoubleConfigDef", &J::GetDoubleConfigDef)
        .Method("SetStringConfig", &J::SetStringConfig)
        .Method("SetBoolConfig", &J::SetBoolConfig)
        .Method("SetIntConfig", &J::SetIntConfig)
        .Method("SetDoubleConfig", &J::SetDoubleConfig)
        .Method("LoadJson", [](J& j, std::optional<std::string> content) { j.LoadJson(content.value_or("")); })
        .Method("LoadFile", [](J& j, const std::string& name, bool pkgFirst) { j.LoadFile(name, pkgFirst, nullptr); })
        .Method("LoadFile", &J::LoadFile)
        .Method("LoadFileAsync", [](J& j, const std::string& name) { j.LoadFileAsync(name, nullptr); })
        .Method("LoadFileAsync", &J::LoadFileAsync)
        .Method("SaveFile", &J::SaveFile);
}

}  // namespace VIror
