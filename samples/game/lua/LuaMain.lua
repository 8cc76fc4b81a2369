-- The sample game's first module. The host requires "LuaMain" from the bundles, then calls
-- C_Main() once, C_Update(deltaTime, unscaledDeltaTime) every frame and C_ExitMain() at quit.
local log = require "game.log"
local payload = require "game.payload"
local events = require "game.events"
local greeting = require "game.greeting"
local host = require "game.host"
local net = require "game.net"

local connection  -- the sample's one TCP connection, kept for the whole run
local scene = require "game.scene"
local home = require "game.home"
local chunks = require "game.chunks"
local edit = require "game.edit"

function C_Main()
    log.info("sample: C_Main")
    payload.run()
    events.run()
    greeting.load("Assets/Res/data/hello.txt")
    local config = host.readConfig("Assets/Res/data/config.json")
    host.playMusic(config)
    connection = net.run("127.0.0.1", 9)
    scene.open()
end

function C_Update(deltaTime, unscaledDeltaTime)
    local frame = engine.Time.frameCount
    host.update()
    -- The home city opens once the sample scene's touches are over.
    if frame == 80 then home.open() end
    home.update()
    chunks.update(frame)
    edit.update(frame)
    if frame % 60 == 0 then
        log.info("sample: frame " .. frame)
    end
end

function C_ExitMain()
    log.info("sample: C_ExitMain")
end
