-- The host services the sample uses at start: a JSON configuration read from the bundles, the
-- background sound, and (once loaded) the tilemap scene.
local log = require "game.log"

local M = {}

function M.readConfig(path)
    local config = VIror.JsonConfig()
    config:LoadFile(path, true)
    local title = config:GetStringConfigDef("title", "?")
    local level = config:GetIntConfigDef("startLevel", 0)
    log.info("sample: config " .. title .. ", level " .. level)
    return config
end

function M.playMusic(config)
    if not config:GetBoolConfigDef("music", false) then return end
    VIror.SoundManager.Instance:PlayBackSound(".wav", "Assets/Res/sound/bgm", true)
end

-- Reports once when the background track is playing.
local reported = false
function M.update()
    if reported then return end
    local music = VIror.SoundManager.Instance.musicSource
    if music ~= nil and music.isPlaying then
        reported = true
        log.info("sample: background sound " .. music.clip.name .. " playing, " .. music.clip.length .. " s")
    end
end

return M
