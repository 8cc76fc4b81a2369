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
local warmth = require "game.warmth"
local walkers = require "game.walkers"
local cityview = require "game.cityview"
local world = require "game.world"
local speed = require "game.speed"
local figures = require "game.figures"
local pointer = require "game.pointer"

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
    warmth.update(frame)
    -- Figures walk the home city between frames 90 and 230.
    if frame == 90 then walkers.start() end
    if frame > 90 and frame <= 230 then walkers.update() end
    cityview.update(frame)
    -- The world map opens once the home city has had its turn.
    if frame == 240 then world.open() end
    speed.update(frame)
    -- The walkers wear skeletons from frame 91.
    if frame == 91 then figures.start() end
    if frame > 91 and frame <= 230 then figures.update() end
    figures.ambient(frame)
    pointer.update(frame)
    if frame % 60 == 0 then
        log.info("sample: frame " .. frame)
    end
end

function C_ExitMain()
    log.info("sample: C_ExitMain")
end
