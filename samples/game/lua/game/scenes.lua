-- Loading a scene by path: a failed load is logged under the caller's tag, a loaded one handed on.
local log = require "game.log"

local M = {}

-- Loads the scene at path next to the start-up scene; then calls onLoaded(scene, name), or logs
-- "<tag>: could not load <name>" when the scene could not be loaded.
function M.load(path, tag, onLoaded)
    VIror.SceneManager.LoadScene(path, function(name, scene)
        if scene == nil then
            log.error(tag .. ": could not load " .. name)
            return
        end
        onLoaded(scene, name)
    end)
end

return M
