/*
 * Creates loaders through one replaceable maker function, falling back to a plain Loader when no
 * maker is set or the maker returns null.
 */
#include "engine/ui/UIObjectFactory.h"

namespace engine::ui {

namespace {
UIObjectFactory::LoaderMaker& Maker() {
    static UIObjectFactory::LoaderMaker maker;
    return maker;
}
}  // namespace

void UIObjectFactory::SetLoaderExtension(LoaderMaker maker) { Maker() = std::move(maker); }

std::unique_ptr<Loader> UIObjectFactory::NewLoader() {
    if (Maker())
        if (auto made = Maker()()) return made;
    return std::make_unique<Loader>();
}

}  // namespace engine::ui
