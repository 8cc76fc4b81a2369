/*
 * Receives the Android shell's JSON messages by method name and forwards their type and param to
 * the stub's client. Both fields are read before anything is delivered, so a bad message throws
 * without reaching the client.
 */
#include "XGame/Sdk/AndroidBridge.h"

#include <nlohmann/json.hpp>

#include "XGame/Sdk/SdkStub_Android.h"
#include "engine/base/Error.h"
#include "engine/base/Json.h"

namespace VIror {

namespace {
std::string Text(const nlohmann::json& message, const char* key) {
    auto it = message.find(key);
    if (it == message.end()) throw engine::Error(std::string("shell message without \"") + key + "\"");
    // Text is taken without its JSON quotes; other values are serialized, so the number 5 becomes
    // "5" and null becomes "null".
    return it->is_string() ? it->get<std::string>() : it->dump();
}
}  // namespace

void AndroidBridge::OnRecvAndroidMessage(const std::string& jsonStr) {
    const nlohmann::json message = engine::ParseJson(jsonStr, "shell message");
    if (!message.is_object()) throw engine::Error("shell message is not a JSON object (it is " + engine::JsonBrief(message) + ")");
    const std::string type = Text(message, "type");
    const std::string param = Text(message, "param");
    // Without a stub or client, a well-formed message is dropped silently.
    if (androidStub && androidStub->client()) androidStub->client()->OnMessageEvent(type, param);
}

bool AndroidBridge::ReceiveMessage(std::string_view method, const std::any& argument) {
    if (method != "OnRecvAndroidMessage") return false;
    const auto* text = std::any_cast<std::string>(&argument);
    // An argument that is not a std::string becomes empty text, which then fails in parsing.
    OnRecvAndroidMessage(text ? *text : std::string());
    return true;
}

}  // namespace VIror
