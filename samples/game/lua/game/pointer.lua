-- The pointer over world-space UI: at frame 200 a panel is hung in the home city under the
-- pointer, with a hit area of its own (16 x 16 pixels round its object) and nothing drawn in it.
-- The pointer-over-UI query sees it, and stops seeing it once the panel's object is hidden.
local log = require "game.log"

local M = {}

local FRAME = 200

function M.update(frame)
    if frame ~= FRAME then return end
    local cam = engine.Camera.main
    if cam == nil then
        log.error("pointer: no scene camera")
        return
    end
    local at = cam:ScreenToWorldPoint(engine.Input.mousePosition)
    local probe = engine.GameObject("pointerProbe")
    probe.transform.position = engine.Vector3(at.x, at.y, 0)
    local comp = probe:AddComponent(VIror.UIComponent)
    local mark = VIror.UIManager.Instance:CreateObject("Home", "Sign")
    mark.visible = false
    comp:Connect(mark)
    comp.Container:SetPosition(-8, -8)
    comp.Container:SetSize(16, 16)
    log.info("pointer: over a world-space panel: " .. tostring(engine.Input.IsPointerOverUI()))
    probe:SetActive(false)
    log.info("pointer: over it once hidden: " .. tostring(engine.Input.IsPointerOverUI()))
    engine.Object.Destroy(probe)
end

return M
