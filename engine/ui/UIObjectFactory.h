#pragma once
// Makes the toolkit's elements. The loader kind can be replaced: once SetLoaderExtension is given a
// maker, every loader the toolkit creates (package components included) comes from it.
#include <functional>
#include <memory>

#include "engine/ui/Loader.h"

namespace engine::ui {

class UIObjectFactory {
public:
    using LoaderMaker = std::function<std::unique_ptr<Loader>()>;
    static void SetLoaderExtension(LoaderMaker maker);
    static std::unique_ptr<Loader> NewLoader();
};

}  // namespace engine::ui
