#pragma once

// The developer tools page's loaders that the shell's refresh calls. The page lives in a library
// that only a developer build links, so the shell knows it by this interface alone.
class DeveloperPageHooks {
public:
    virtual ~DeveloperPageHooks() = default;
    virtual void load_categories() = 0;
    virtual void _load_visual_year_end() = 0;
    virtual void _setup_visual_year_period() = 0;
};
