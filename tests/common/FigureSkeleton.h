#pragma once
// A small skeleton of our format for the runtime's tests: a root, a body 10 units up, an arm on the
// body 5 units right, turned 90 degrees and stretched twice along its length; slots for the body,
// the arm (tinted, so its green region draws dark green) and a hat; skins "red" and "blue" with
// different hats; animations that key every timeline kind, with events.
#include <memory>
#include <string>

#include "engine/skeleton/SkeletonDataAsset.h"

namespace skeleton_test {

inline const char* const kFigureJson = R"({
  "name": "figure", "audioPath": "sound/figure",
  "atlases": [{"name": "main", "size": [16, 16],
               "regions": {"body": [0, 0, 8, 8], "arm": [8, 0, 8, 8], "hat": [0, 8, 8, 8], "hat2": [8, 8, 8, 8]}}],
  "bones": [{"name": "root"},
            {"name": "body", "parent": "root", "y": 10},
            {"name": "arm", "parent": "body", "x": 5, "rotation": 90, "scaleX": 2}],
  "slots": [{"name": "body", "bone": "body", "attachment": "body"},
            {"name": "arm", "bone": "arm", "attachment": "arm", "color": [1, 0.5, 1, 1]},
            {"name": "hat", "bone": "body", "attachment": "hat"}],
  "skins": [{"name": "red", "attachments": {"hat": {"hat": {"region": "hat", "y": 6}}}},
            {"name": "default", "attachments": {"body": {"body": {"width": 8, "height": 12}},
                                                "arm": {"arm": {"width": 4, "height": 2}}}},
            {"name": "blue", "attachments": {"hat": {"hat": {"region": "hat2", "y": 6}},
                                             "arm": {"arm2": {"region": "arm", "width": 6, "height": 2}}}}],
  "events": [{"name": "step", "int": 7}, {"name": "shout", "string": "hey"}],
  "animations": [
    {"name": "idle", "duration": 1,
     "bones": {"body": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]}},
     "events": [{"time": 0.5, "name": "step"}]},
    {"name": "walk",
     "bones": {"body": {"translate": [{"time": 0, "x": 0, "y": 0, "curve": "stepped"}, {"time": 0.5, "x": 10}, {"time": 1, "x": 20}]},
               "arm": {"scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 2, "y": 3}]}},
     "slots": {"arm": {"color": [{"time": 0, "color": [1, 1, 1, 1]}, {"time": 1, "color": [0, 0, 0, 0]}]},
               "hat": {"attachment": [{"time": 0, "name": "hat"}, {"time": 0.5, "name": null}]}}},
    {"name": "jump", "duration": 0.5, "events": [{"time": 0.25, "name": "shout", "int": 3}]}
  ]
})";

inline std::unique_ptr<engine::SkeletonDataAsset> Figure() {
    return engine::SkeletonDataAsset::Parse(kFigureJson, "Assets/figure.skel.json", nullptr);
}

}  // namespace skeleton_test
