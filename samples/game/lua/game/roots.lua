-- The root objects of a loaded scene, found by name.
local M = {}

-- One value for each name, in the order given: the scene's root object of that name (the last
-- one when several share it), or nil when it has none.
function M.find(scene, ...)
    local names = { ... }
    local found = {}
    local roots = scene:GetRootGameObjects()
    for i = 0, #roots - 1 do
        for k = 1, #names do
            if roots[i].name == names[k] then found[k] = roots[i] end
        end
    end
    return table.unpack(found, 1, #names)
end

return M
