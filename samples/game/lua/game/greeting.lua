-- Loads a text asset asynchronously through the asset cache and reports its text.
local log = require "game.log"

local M = {}

function M.load(path)
    VIror.AssetManager.Instance:LoadAssetAsync(path, function(name, assetObject)
        if assetObject == nil then
            log.error("sample: could not load " .. name)
            return
        end
        local text = assetObject.asset.text:gsub("%s+$", "")
        log.info("sample: text asset " .. name .. ": " .. text)
    end)
end

return M
