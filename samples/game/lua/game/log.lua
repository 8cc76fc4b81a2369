-- Logging for the sample: every line goes through the host's XDebug. The text is passed as an
-- argument of "{0}", so braces in it are printed as they are.
local M = {}

function M.info(text)
    VIror.XDebug.Log("{0}", text)
end

function M.error(text)
    VIror.XDebug.LogError("{0}", text)
end

return M
