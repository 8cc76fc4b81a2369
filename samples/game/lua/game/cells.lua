-- Cells of a scene grid: made from two numbers, and written the way the log lines show them.
local M = {}

function M.cell(x, y)
    return engine.Vector3Int(x, y, 0)
end

function M.text(c)
    return string.format("(%d, %d)", c.x, c.y)
end

return M
